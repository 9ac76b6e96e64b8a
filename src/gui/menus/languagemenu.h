#pragma once

#include <QObject>
#include <vector>

class QAction;
class QMenu;

namespace tafelton {

class Languages;

// The Language menu's items: one radio item per language of the catalogue,
// in its order, the one in use ticked; a click switches the language.
// GUI thread only.
class LanguageMenu : public QObject {
    Q_OBJECT

public:
    LanguageMenu(Languages& languages, QMenu* menu);

private:
    void createItems();
    void tick(int item);

    Languages& m_languages;
    QMenu* m_menu;
    std::vector<QAction*> m_items;  // item k is catalogue entry k
};

}  // namespace tafelton
