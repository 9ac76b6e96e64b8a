#include "gui/base/desktopdocuments.h"

#include <QDesktopServices>
#include <QUrl>

namespace tafelton {

namespace {

class DesktopDocumentService final : public DocumentService {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

DocumentService* g_service = nullptr;

// What documentService() hands out: it asks the service in use at each call.
class CurrentDocumentService final : public DocumentService {
public:
    bool openUrl(const QUrl& url) override
    {
        static DesktopDocumentService desktop;
        return (g_service ? *g_service : static_cast<DocumentService&>(desktop)).openUrl(url);
    }
};

}  // namespace

DocumentService& documentService()
{
    static CurrentDocumentService service;
    return service;
}

void setDocumentService(DocumentService* service)
{
    g_service = service;
}

}  // namespace tafelton
