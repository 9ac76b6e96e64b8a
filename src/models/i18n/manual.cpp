/*
 * Builds the path of a language's manual, hands it to the document service and shows a message if
 * that reports failure.
 */
#include "models/i18n/manual.h"

#include "models/base/dialogservice.h"
#include "models/base/documentservice.h"
#include "models/i18n/languages.h"

#include <QUrl>

namespace tafelton {

namespace {}

QString manualPath(const QString& dataFolder, const QString& languageId)
{
    // The folder comes without a trailing slash: "/opt/app" and "en" give
    // "/opt/app/docs/manual/manual_en.html".
    return dataFolder + QStringLiteral("/docs/manual/manual_") + languageId + QStringLiteral(".html");
}

Manual::Manual(const Languages& languages, DocumentService& documents, DialogService& dialogs, QWidget* dialogParent)
    : m_languages(languages), m_documents(documents), m_dialogs(dialogs), m_dialogParent(dialogParent)
{}

void Manual::open(const QString& languageId) const
{
    const QString path = manualPath(m_languages.programFolder(), languageId);
    // fromLocalFile keeps characters such as "#" part of the file name.
    if (!m_documents.openUrl(QUrl::fromLocalFile(path)))
        m_dialogs.information(m_dialogParent,
                              m_languages.lines()[LanguageLine::ManualCannotOpen] + QStringLiteral("\n") + path);
}

}  // namespace tafelton
