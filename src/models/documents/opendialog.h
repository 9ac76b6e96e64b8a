#pragma once

#include "models/i18n/languagelines.h"

#include <QString>

class QWidget;

namespace tafelton {

class DialogService;
class LanguageLines;

// The main window's one open dialog, shared by the choice of audio files and
// the cart Open command: each use brings its own title and filter (language
// lines read at the moment of use), and the dialog starts at the file chosen
// last, whichever use chose it. GUI thread only.
class OpenDialog {
public:
    OpenDialog(DialogService& dialogs, QWidget* parent, const LanguageLines& lines);

    // An audio file for a slot (title line 29, filter line 23); empty when
    // cancelled.
    QString chooseAudioFile();
    // A cart file to open (title line 28, filter line 26); empty when
    // cancelled.
    QString chooseCartFile();

    // Where the dialog starts next time.
    void setFileName(const QString& path) { m_fileName = path; }

private:
    QString choose(LanguageLine titleLine, LanguageLine filterLine);

    DialogService& m_dialogs;
    QWidget* m_parent;
    const LanguageLines& m_lines;
    QString m_fileName;
};

}  // namespace tafelton
