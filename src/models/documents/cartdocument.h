#pragma once

#include "models/files/regularfile.h"

#include <QObject>
#include <QString>

class QWidget;

namespace tafelton {

class CartWall;
class DialogService;
class LanguageLines;
class OpenDialog;

// The cart on the wall as the program's one document: the file it was last
// read from or written to, the unsaved-changes state, the window caption,
// and the commands that replace, read and write it (New, Open, Save, Save
// as, the cart named on the command line). Questions, messages and file
// dialogs go through the dialog service; the window only mirrors the
// signals. GUI thread only.
//
// A command that fails (a file that cannot be read or written) throws Error
// at that point: what it had done stays done, the file name, the caption and
// the unsaved-changes state stay as they were; only a cart that failed to
// load leaves the wall untitled (openCartFile).
class CartDocument : public QObject {
    Q_OBJECT

public:
    // dialogParent: the window the dialogs and messages belong to.
    CartDocument(CartWall& wall, const LanguageLines& lines, OpenDialog& openDialog, DialogService& dialogs,
                 QWidget* dialogParent, QObject* parent = nullptr);

    // The cart file the wall was last read from or written to; empty for a
    // new cart.
    QString currentCartFile() const { return m_currentCartFile; }
    // True while the wall holds changes that no cart file holds yet: Save is
    // offered only then.
    bool isModified() const { return m_modified; }
    // The window caption: the cart file's name, or line 25 for a new cart,
    // followed by the title suffix.
    QString caption() const;

    // The user changed what the wall holds (assigned, cleared, renamed or
    // looped a slot).
    void markModified();

    // New: asks before unsaved changes are lost, then an empty wall.
    void newCart();
    // Open: asks before unsaved changes are lost, then chooseAndOpenCart.
    void open();
    // Save: to the current file, or Save as for a new cart.
    void save();
    // Save as: the save dialog, then writeCart to the completed name.
    void saveAs() { chooseAndSaveCart(); }

    // The open dialog, then openCartFile with the chosen cart.
    void chooseAndOpenCart();
    // The save dialog; ".cart" is added unless the name ends in it, and an
    // existing file of that name is asked about (line 58) before it is
    // replaced.
    void chooseAndSaveCart();
    // Reads the cart whole, then stops every slot, empties the wall and puts
    // the cart on it; the cart becomes the current, unchanged file. What Open
    // does once a file is chosen, and what a chosen favourite does. A file
    // that is missing, is not a regular file or is larger than any cart is
    // refused before the wall is touched: its clips play on, and the message
    // says why (line 20, 161 or 162) with the path. False then. When the cart
    // fails to load, the error goes on, and what was read stays on the wall
    // as an untitled cart, changed when it holds anything.
    bool openCartFile(const QString& path);
    // A cart named from outside the open dialog (dropped on the window, or
    // handed over by a later start of the program): the unsaved-changes
    // question, then openCartFile, and the open dialog starts at it next
    // time. A file that openCartFile would refuse is refused before the
    // question, and changes nothing.
    void openGivenCart(const QString& path);
    // False, with openCartFile's message, for a path that names no file a
    // cart can be read from; nothing is opened. For the questions asked
    // before a cart replaces the wall.
    bool checkCartFile(const QString& path);
    // Reads a cart file onto the wall, over what it holds.
    void readCart(const QString& path);
    // Writes the wall to the cart file path names.
    void writeCart(const QString& path);
    // The cart named on the command line at start-up, made absolute, as
    // openGivenCart takes it; a name of a file that does not exist gets line
    // 20 with the path. The unsaved-changes state stays clear.
    void loadCommandLineCart(const QString& argument);

    // True when nothing unsaved would be lost, or the user said OK to
    // losing it (line 21).
    bool confirmDiscard();
    // Sends the caption again, as after a change of language.
    void showCaption();

signals:
    void captionChanged(const QString& caption);
    void modifiedChanged(bool modified);

private:
    void setModified(bool modified);
    void setCurrentCartFile(const QString& path);
    bool holdsAnySlot() const;
    QString replaceQuestion(const QString& path) const;
    void refuseCart(FileRefusal refusal, const QString& path);

    CartWall& m_wall;
    const LanguageLines& m_lines;
    OpenDialog& m_openDialog;
    DialogService& m_dialogs;
    QWidget* m_dialogParent;
    QString m_currentCartFile;
    QString m_saveDialogFile;  // the save dialog starts where it was left
    bool m_modified = false;
};

}  // namespace tafelton
