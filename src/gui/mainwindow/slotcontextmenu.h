#pragma once

#include <QObject>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace tafelton {

class CartDocument;
class CartWall;
class DialogService;
class LanguageLines;
class PreListen;
class SlotPresses;
class RenameDialog;

// The context menu all 30 slot buttons share, m_slotMenu: delete, assign
// anew, reset colour, rename, loop and pre-listen, each acting on the slot whose button
// last asked for the menu. Which items are offered follows the slot's state
// when the menu opens (slotMenuItems). GUI thread only.
class SlotContextMenu : public QObject {
    Q_OBJECT

public:
    // window: the menu's parent, below which the language table finds its
    // items.
    SlotContextMenu(CartWall& wall, CartDocument& document, SlotPresses& presses, DialogService& dialogs,
                    QWidget* window);

    // The rename dialog, created with the other dialogs after the window.
    void setRenameDialog(RenameDialog* dialog) { m_renameDialog = dialog; }
    // Pre-listen, with the lines its item's tip is taken from.
    void setPreListen(PreListen* preListen, const LanguageLines* lines);
    // The slot whose button last asked for the menu; 0 before the first.
    int contextSlot() const { return m_contextSlot; }

public slots:
    // A slot button asks for the menu at a point on the screen.
    void openFor(int slot, const QPoint& globalPos);
    // Sets which items are offered, as the menu is about to open.
    void offerItems();
    void clearSlot();
    void assignAnotherFile();
    void resetColour();
    void renameSlot();
    void toggleLoop();
    // Pre-listens the context slot, or ends its pre-listen.
    void preListenSlot();
    // Empties the context slot unless it plays.
    void delbutton();

private:
    CartWall& m_wall;
    CartDocument& m_document;
    SlotPresses& m_presses;
    DialogService& m_dialogs;
    RenameDialog* m_renameDialog = nullptr;
    PreListen* m_preListen = nullptr;
    const LanguageLines* m_lines = nullptr;
    int m_contextSlot = 0;

    QMenu* m_slotMenu = nullptr;
    QAction* m_clearItem = nullptr;
    QAction* m_assignItem = nullptr;
    QAction* m_resetColourItem = nullptr;
    QAction* m_renameItem = nullptr;
    QAction* m_loopItem = nullptr;
    QAction* m_preListenItem = nullptr;
};

}  // namespace tafelton
