/*
 * Fills the language menu once the catalogue has been read and moves the tick when told to. The
 * position in the catalogue ties the two together: item k chooses language k, and tick compares
 * the same number.
 */
#include "gui/menus/languagemenu.h"

#include "models/i18n/languages.h"
#include "models/i18n/menutext.h"

#include <QActionGroup>
#include <QMenu>

namespace tafelton {

LanguageMenu::LanguageMenu(Languages& languages, QMenu* menu) : QObject(menu), m_languages(languages), m_menu(menu)
{
    connect(&languages, &Languages::catalogueRead, this, &LanguageMenu::createItems);
    connect(&languages, &Languages::tickChanged, this, &LanguageMenu::tick);
}

void LanguageMenu::createItems()
{
    const std::vector<LanguageEntry>& list = m_languages.catalogue();
    // A choice of one: the menu shows radio items.
    auto* group = new QActionGroup(m_menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (std::size_t k = 0; k < list.size(); ++k) {
        QAction* item = m_menu->addAction(literalMenuText(list[k].name));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, &m_languages,
                [this, k] { m_languages.chooseLanguage(static_cast<int>(k)); });
        m_items.push_back(item);
    }
}

// setChecked does not emit triggered, so ticking an item does not choose its language again. An
// index of no item, such as -1, leaves all unticked.
void LanguageMenu::tick(int item)
{
    for (std::size_t k = 0; k < m_items.size(); ++k)
        m_items[k]->setChecked(static_cast<int>(k) == item);
}

}  // namespace tafelton
