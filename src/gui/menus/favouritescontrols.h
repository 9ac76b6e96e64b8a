#pragma once

#include <QList>
#include <QObject>

class QAction;
class QComboBox;
class QMenu;

namespace tafelton {

class CartDocument;
class DialogService;
class Favourites;
class FavouritesEditor;
class AddFavouriteDialog;

// The favourites on the main window. The drop-down list FavouritesList and
// the Favourites menu's items after its separator mirror the list; a change
// of selection the user makes in the list and a click on a menu item are
// choices. No key moves the closed list (typed characters fire slots, and
// the arrow, page, Home and End keys would switch carts on air): a favourite
// is chosen in the opened list (a click, Alt+Down, F4) or from the menu, a
// wheel over the closed list does nothing. Add and Manage run
// their dialogs and hand the result to the list. GUI thread only.
class FavouritesControls : public QObject {
    Q_OBJECT

public:
    FavouritesControls(Favourites& favourites, CartDocument& document, DialogService& dialogs, QComboBox* combo,
                       QMenu* menu, QObject* parent = nullptr);

    // The two dialogs, created after the window.
    void setDialogs(AddFavouriteDialog* addDialog, FavouritesEditor* editor);

public slots:
    // Add: the add-favourite dialog, preset with the cart on the wall.
    void addFavourite();
    // Manage: the editor with a copy of the list; OK replaces the list.
    void editFavourites();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void showSelection(int index);
    void comboActivated(int index);

    Favourites& m_favourites;
    CartDocument& m_document;
    DialogService& m_dialogs;
    QComboBox* m_combo;
    QMenu* m_menu;
    QList<QAction*> m_items;  // item i is favourite i
    AddFavouriteDialog* m_addDialog = nullptr;
    FavouritesEditor* m_editor = nullptr;
};

}  // namespace tafelton
