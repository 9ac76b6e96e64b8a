#pragma once

#include <QString>
#include <memory>

class QTranslator;

namespace tafelton {

// The toolkit's own texts (standard buttons, file dialogs, the context menus
// of text fields) in the language the user chose: Qt's catalogue for it,
// installed into the application while this object lives. GUI thread only.
class ToolkitTranslation {
public:
    ToolkitTranslation();
    ~ToolkitTranslation();
    ToolkitTranslation(const ToolkitTranslation&) = delete;
    ToolkitTranslation& operator=(const ToolkitTranslation&) = delete;

    // Replaces the catalogue in use by the one for a language id. A language
    // the toolkit has none for shows its built-in English; that is no fault
    // worth a message. False then.
    bool use(const QString& languageId);

private:
    std::unique_ptr<QTranslator> m_translator;
};

}  // namespace tafelton
