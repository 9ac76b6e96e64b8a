#pragma once

#include <QString>

class QWidget;

namespace tafelton {

class DialogService;
class DocumentService;
class Languages;

// Where the manual of a language lies: docs/manual/manual_<id>.html below
// the folder that holds the program's data. The id is taken as it is.
QString manualPath(const QString& dataFolder, const QString& languageId);

// Opens the manual of a language in the desktop's program for web pages and
// returns at once. The file is not looked for first: whatever the desktop's
// viewer says about a missing one is what the user sees. When the desktop
// has no way to open it at all, the user is told, with the path. GUI thread
// only.
class Manual {
public:
    // languages: the folder of the program's data and the texts in use.
    Manual(const Languages& languages, DocumentService& documents, DialogService& dialogs, QWidget* dialogParent);

    void open(const QString& languageId) const;

private:
    const Languages& m_languages;
    DocumentService& m_documents;
    DialogService& m_dialogs;
    QWidget* m_dialogParent;
};

}  // namespace tafelton
