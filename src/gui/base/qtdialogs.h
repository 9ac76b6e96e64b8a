#pragma once

#include "models/base/dialogservice.h"

#include <QString>

namespace tafelton {

// The service in use: the real dialogs unless a test installed its own. The
// reference stays valid and follows setDialogService, so objects may keep it.
DialogService& dialogs();
// Installs a replacement (not owned); nullptr restores the real dialogs.
void setDialogService(DialogService* service);

// "Audio|*.mp3;*.wav|All files|*" becomes the toolkit's "Audio (*.mp3 *.wav);;All files (*)".
QString toQtFilter(const QString& filter);

}  // namespace tafelton
