#include "models/documents/cartdocument.h"

#include "models/base/dialogservice.h"
#include "models/base/version.h"
#include "models/documents/cartfile.h"
#include "models/documents/documentnames.h"
#include "models/documents/opendialog.h"
#include "models/i18n/languagelines.h"
#include "wall/cartwall.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tafelton {

CartDocument::CartDocument(CartWall& wall, const LanguageLines& lines, OpenDialog& openDialog, DialogService& dialogs,
                           QWidget* dialogParent, QObject* parent)
    : QObject(parent),
      m_wall(wall),
      m_lines(lines),
      m_openDialog(openDialog),
      m_dialogs(dialogs),
      m_dialogParent(dialogParent)
{}

QString CartDocument::caption() const
{
    const QString name =
        m_currentCartFile.isEmpty() ? m_lines[LanguageLine::UntitledCart] : fileNamePart(m_currentCartFile);
    return name + kTitleSuffix;
}

void CartDocument::showCaption()
{
    emit captionChanged(caption());
}

void CartDocument::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void CartDocument::markModified()
{
    setModified(true);
}

void CartDocument::setCurrentCartFile(const QString& path)
{
    m_currentCartFile = path;
    showCaption();
}

bool CartDocument::confirmDiscard()
{
    return !m_modified || m_dialogs.confirm(m_dialogParent, m_lines[LanguageLine::DiscardChanges]);
}

void CartDocument::newCart()
{
    if (!confirmDiscard())
        return;
    m_wall.stopAll(PlayEnding::CartClosed);
    m_wall.emptyAllSlots();
    setModified(false);
    setCurrentCartFile(QString());
}

void CartDocument::open()
{
    if (!confirmDiscard())
        return;
    chooseAndOpenCart();
}

void CartDocument::chooseAndOpenCart()
{
    const QString path = m_openDialog.chooseCartFile();
    if (path.isEmpty())
        return;
    openCartFile(path);
}

bool CartDocument::openCartFile(const QString& path)
{
    // Read whole first: a pipe, a device or a huge file would otherwise
    // stop a show that is on air, or empty the wall and then fail.
    const RegularFileBytes cart = readCartFileBytes(path);
    if (cart.refusal != FileRefusal::None) {
        refuseCart(cart.refusal, path);
        return false;
    }
    m_wall.stopAll(PlayEnding::CartClosed);
    m_wall.emptyAllSlots();
    try {
        readCartRecords(path, cart.bytes, [this](int slot, const SlotRecord& item) { m_wall.loadSlot(slot, item); });
    } catch (...) {
        // The wall no longer holds the cart it was named after, nor the one
        // that failed: keeping either name would let Save write what was
        // read over a good cart, or a half cart over the damaged one. What
        // was read is an untitled cart, to be saved under a name of its own.
        setCurrentCartFile(QString());
        setModified(holdsAnySlot());
        throw;
    }
    setCurrentCartFile(path);
    setModified(false);
    return true;
}

bool CartDocument::checkCartFile(const QString& path)
{
    const FileRefusal refusal = regularFileRefusal(path, kMaxCartFileBytes);
    if (refusal == FileRefusal::None)
        return true;
    refuseCart(refusal, path);
    return false;
}

void CartDocument::refuseCart(FileRefusal refusal, const QString& path)
{
    // A language file from before these lines: the English words, never a
    // message without its reason.
    const auto line = [this](LanguageLine n, const char* english) {
        const QString text = m_lines[n];
        return text.isEmpty() ? QString::fromUtf8(english) : text;
    };
    QString why;
    switch (refusal) {
    case FileRefusal::None: return;
    case FileRefusal::Missing: why = m_lines[LanguageLine::CartFileNotFound]; break;
    case FileRefusal::NotAFile:
        why = line(LanguageLine::CartNotAFile,
                   "The cart file was not opened: this is a folder, a device or a pipe, not a file.");
        break;
    case FileRefusal::TooLarge:
        why = line(LanguageLine::CartTooLarge,
                   "The cart file was not opened: it is larger than %1 MB, far more than any cart holds.")
                  .arg(kMaxCartFileBytes >> 20);
        break;
    }
    m_dialogs.information(m_dialogParent, missingCartMessage(why, path));
}

bool CartDocument::holdsAnySlot() const
{
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (m_wall.items()[slot].isAssigned())
            return true;
    }
    return false;
}

void CartDocument::openGivenCart(const QString& path)
{
    // Checked before the question: a wall is not offered to be discarded
    // for a file that cannot replace it, nor emptied by one.
    if (!checkCartFile(path))
        return;
    if (!confirmDiscard())
        return;
    if (openCartFile(path))
        m_openDialog.setFileName(path);
}

void CartDocument::save()
{
    if (m_currentCartFile.isEmpty()) {
        chooseAndSaveCart();
        return;
    }
    writeCart(m_currentCartFile);
    setModified(false);
}

void CartDocument::chooseAndSaveCart()
{
    const QString entered = m_dialogs.saveFile(
        m_dialogParent,
        {m_lines[LanguageLine::SaveCartAsTitle], m_lines[LanguageLine::CartFileFilter], m_saveDialogFile});
    if (entered.isEmpty())
        return;
    const QString path = completeCartPath(entered);
    m_saveDialogFile = path;
    // Asked here rather than by the dialog, once the name is complete: a
    // show's cart is never replaced unasked, nor asked about twice. A folder
    // is not replaced; writing to it fails with its own message.
    const QFileInfo target(path);
    if (target.exists() && !target.isDir() && !m_dialogs.confirm(m_dialogParent, replaceQuestion(path)))
        return;
    writeCart(path);
    setCurrentCartFile(path);
    setModified(false);
}

QString CartDocument::replaceQuestion(const QString& path) const
{
    // A language file from before the question had its line: the toolkit's
    // words, never an empty box.
    const QString question = !m_lines[LanguageLine::ReplaceFileQuestion].isEmpty()
        ? m_lines[LanguageLine::ReplaceFileQuestion]
        : QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
    return question.arg(fileNamePart(path));
}

void CartDocument::writeCart(const QString& path)
{
    writeCartFile(path, m_wall.items());
}

void CartDocument::readCart(const QString& path)
{
    readCartFile(path, [this](int slot, const SlotRecord& item) { m_wall.loadSlot(slot, item); });
}

void CartDocument::loadCommandLineCart(const QString& argument)
{
    if (argument.isEmpty())
        return;
    // Made absolute now: a file dialog may change the working folder before
    // a later Save writes to it. At start nothing is unsaved, so nothing is
    // asked.
    openGivenCart(QFileInfo(argument).absoluteFilePath());
}

}  // namespace tafelton
