#pragma once

#include "models/favourites/favouritesfile.h"
#include "models/i18n/languagelines.h"

#include <QObject>
#include <QString>
#include <vector>

class QWidget;

namespace tafelton {

class CartDocument;
class DialogService;
class LanguageLines;

// The user's favourites: named cart files kept in "fav.sav" in the data
// folder, and the one the drop-down list shows. Every change is written to
// the file at once; there is no unsaved state. Choosing a favourite opens its
// cart through the cart document, as Open does. The window's drop-down list
// and menu items mirror the list through the signals. GUI thread only.
//
// A file that cannot be read or written throws Error at that point; what was
// done before it stays done (a change of the list stays in memory and in the
// views when the file cannot be written).
class Favourites : public QObject {
    Q_OBJECT

public:
    // dialogParent: the window the messages belong to.
    Favourites(CartDocument& document, const LanguageLines& lines, DialogService& dialogs, QWidget* dialogParent,
               QObject* parent = nullptr);

    // The folder of "fav.sav": the application-data folder followed by
    // "Dravonel Software/Tafelton", looked up afresh at each use unless a
    // folder has been set (tests, a portable setup).
    QString favouritesFolder() const;
    void setFavouritesFolder(const QString& folder) { m_favouritesFolder = folder; }
    QString filePath() const;

    const std::vector<Favourite>& entries() const { return m_list; }
    // The entry the drop-down list shows; -1 for none.
    int selected() const { return m_selected; }

    // The start-up stage: creates the data folder (line 18 when it cannot)
    // and reads "fav.sav". When there is none, line 19 is shown and an empty
    // "fav.sav" written, so that the message comes at the first start only.
    // Nothing is selected and no cart is loaded.
    void loadAtStart();
    // Rewrites "fav.sav" from the list; the folder is not created here.
    void writeFile();

    // The user chose entry index, from the drop-down list or the menu (also
    // the one shown already). A cart file that is not there gets line 20;
    // unsaved changes are asked about first, and Cancel puts the selection
    // back to what it was. Then every slot stops and the cart is opened.
    void chooseFavourite(int index);
    // A choice from a remote, which asks nothing on the studio screen: it
    // is refused, with the reason, where chooseFavourite would ask or warn
    // (unsaved changes, a cart that is not there or is no cart file).
    struct QuietChoice {
        enum class Refusal { None, NoSuchFavourite, UnsavedChanges, CartNotReadable, LoadFailed };
        Refusal refusal = Refusal::None;
        QString reason;  // names the file, for the last two
    };
    QuietChoice chooseWithoutAsking(int index);
    // Removes the entry shown once the user said yes to a question naming
    // it; afterwards none is shown. The cart on the wall is not touched.
    void deleteFavourite();
    // Appends a favourite and writes the file; once written it is shown, but
    // not chosen: nothing is loaded.
    void addFavourite(const Favourite& entry);
    // Replaces the whole list (the editor's OK) and writes the file; none is
    // shown afterwards.
    void replaceAll(const std::vector<Favourite>& list);
    // Lets go of the list when the window closes; nothing is written.
    void release();

signals:
    // The list changed as a whole: the views are built anew, showing
    // selected().
    void listChanged();
    // The drop-down list is to show entry index (-1: none). Never a choice.
    void selectionChanged(int index);

private:
    void select(int index);
    void inform(LanguageLine line);

    CartDocument& m_document;
    const LanguageLines& m_lines;
    DialogService& m_dialogs;
    QWidget* m_dialogParent;
    QString m_favouritesFolder;
    std::vector<Favourite> m_list;
    int m_selected = -1;
};

}  // namespace tafelton
