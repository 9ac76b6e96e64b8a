#include "gui/menus/favouritescontrols.h"

#include "gui/dialogs/addfavouritedialog.h"
#include "gui/dialogs/favouriteseditor.h"
#include "models/base/dialogservice.h"
#include "models/documents/cartdocument.h"
#include "models/favourites/favourites.h"
#include "models/i18n/menutext.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>

namespace tafelton {

FavouritesControls::FavouritesControls(Favourites& favourites, CartDocument& document, DialogService& dialogs,
                                       QComboBox* combo, QMenu* menu, QObject* parent)
    : QObject(parent), m_favourites(favourites), m_document(document), m_dialogs(dialogs), m_combo(combo), m_menu(menu)
{
    setObjectName(QStringLiteral("FavouritesControls"));
    connect(&m_favourites, &Favourites::listChanged, this, &FavouritesControls::rebuild);
    connect(&m_favourites, &Favourites::selectionChanged, this, &FavouritesControls::showSelection);
    // Only the user's changes: the list's own (rebuilt, shown) come through
    // currentIndexChanged alone.
    connect(m_combo, &QComboBox::activated, this, &FavouritesControls::comboActivated);
    m_combo->installEventFilter(this);
    m_combo->view()->installEventFilter(this);
    rebuild();
}

void FavouritesControls::setDialogs(AddFavouriteDialog* addDialog, FavouritesEditor* editor)
{
    m_addDialog = addDialog;
    m_editor = editor;
}

void FavouritesControls::rebuild()
{
    const std::vector<Favourite>& list = m_favourites.entries();
    m_combo->clear();
    for (const Favourite& entry : list)
        m_combo->addItem(entry.name);
    qDeleteAll(m_items);
    m_items.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A name is the user's text: an "&" in it is shown, not an accelerator.
        QAction* item = m_menu->addAction(literalMenuText(list[i].name));
        const int index = static_cast<int>(i);
        connect(item, &QAction::triggered, &m_favourites, [this, index] { m_favourites.chooseFavourite(index); });
        m_items.push_back(item);
    }
    showSelection(m_favourites.selected());
}

void FavouritesControls::showSelection(int index)
{
    // Adding items to an empty list selects the first: put back what is shown.
    m_combo->setCurrentIndex(index);
}

void FavouritesControls::comboActivated(int index)
{
    // Picking the entry already shown changes nothing.
    if (index != m_favourites.selected())
        m_favourites.chooseFavourite(index);
}

namespace {

// Keys with which the closed list would step to another entry, each step a
// choice that loads a cart and stops every slot on air. Alt or Meta with an
// arrow opens the list instead, where moving only highlights.
bool movesClosedList(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: return !(key.modifiers() & (Qt::AltModifier | Qt::MetaModifier));
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
    }
}

}  // namespace

bool FavouritesControls::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A typed character is meant for a slot (the window has fired it
        // already): the list's type-ahead must not turn it into a choice.
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint())
            return true;
        // The list keeps the focus on air, so a stray key must not switch
        // carts: a favourite is chosen in the open list or from the menu.
        if (watched == m_combo && movesClosedList(*key))
            return true;
    }
    // A wheel turned over the closed list would load another cart and stop
    // the wall on air without anybody meaning to; the open popup scrolls.
    if (event->type() == QEvent::Wheel && watched == m_combo)
        return true;
    return QObject::eventFilter(watched, event);
}

void FavouritesControls::addFavourite()
{
    if (!m_addDialog)
        return;
    m_addDialog->prepare(m_document.currentCartFile());
    if (m_dialogs.exec(m_addDialog) != QDialog::Accepted || m_addDialog->favouriteFile().isEmpty())
        return;
    m_favourites.addFavourite({m_addDialog->favouriteName(), m_addDialog->favouriteFile()});
}

void FavouritesControls::editFavourites()
{
    if (!m_editor)
        return;
    m_editor->setFavourites(m_favourites.entries());
    if (m_dialogs.exec(m_editor) != QDialog::Accepted)
        return;
    m_favourites.replaceAll(m_editor->favourites());
}

}  // namespace tafelton
