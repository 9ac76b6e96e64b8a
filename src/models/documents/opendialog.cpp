/*
 * Runs the audio and cart choices through one shared path, which remembers the chosen file as the
 * next starting point for both.
 */
#include "models/documents/opendialog.h"

#include "models/base/dialogservice.h"
#include "models/i18n/languagelines.h"

namespace tafelton {

OpenDialog::OpenDialog(DialogService& dialogs, QWidget* parent, const LanguageLines& lines)
    : m_dialogs(dialogs), m_parent(parent), m_lines(lines)
{}

QString OpenDialog::chooseAudioFile()
{
    return choose(LanguageLine::ChooseAudioFileTitle, LanguageLine::AudioFileFilter);
}

QString OpenDialog::chooseCartFile()
{
    return choose(LanguageLine::OpenCartTitle, LanguageLine::CartFileFilter);
}

QString OpenDialog::choose(LanguageLine titleLine, LanguageLine filterLine)
{
    QString path = m_dialogs.openFile(m_parent, {m_lines[titleLine], m_lines[filterLine], m_fileName});
    // A cancelled dialog returns an empty path; storing it would lose the starting point kept from
    // the last choice.
    if (!path.isEmpty())
        m_fileName = path;
    return path;
}

}  // namespace tafelton
