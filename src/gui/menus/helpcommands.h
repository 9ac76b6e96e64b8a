#pragma once

#include <QObject>

namespace tafelton {

class DialogService;
class Languages;
class Manual;
class AboutBox;

// The "?" menu: the manual of the language in use (also F1) and the About
// box, whose buttons open the same manual. GUI thread only.
class HelpCommands : public QObject {
    Q_OBJECT

public:
    HelpCommands(const Manual& manual, const Languages& languages, DialogService& dialogs, QObject* parent = nullptr);

    // The About box, once it has been created.
    void setAboutBox(AboutBox* box);

    void showManual();
    void showAbout();

private:
    const Manual& m_manual;
    const Languages& m_languages;
    DialogService& m_dialogs;
    AboutBox* m_aboutBox = nullptr;
};

}  // namespace tafelton
