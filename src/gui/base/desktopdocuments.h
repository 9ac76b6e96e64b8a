#pragma once

#include "models/base/documentservice.h"

namespace tafelton {

// The service in use: the desktop's unless a test installed its own. The
// reference stays valid and follows setDocumentService, so objects may keep it.
DocumentService& documentService();
// Installs a replacement (not owned); nullptr restores the desktop's.
void setDocumentService(DocumentService* service);

}  // namespace tafelton
