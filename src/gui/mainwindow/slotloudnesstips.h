#pragma once

#include <QObject>

namespace tafelton {

class CartWall;
class Languages;
class SlotGrid;

// Each slot button's tool tip: its file's loudness and the gain it plays
// with (models/loudness/loudnesstip.h), shown again whenever the wall says
// it may have changed and when the language changes. GUI thread only.
class SlotLoudnessTips : public QObject {
    Q_OBJECT

public:
    SlotLoudnessTips(const CartWall& wall, SlotGrid& grid, const Languages& languages, QObject* parent = nullptr);

    void showTip(int slot);
    void showAll();

private:
    const CartWall& m_wall;
    SlotGrid& m_grid;
    const Languages& m_languages;
};

}  // namespace tafelton
