/*
 * Keeps the buttons' tool tips in step with the wall and the language: a loudness change renews
 * one slot's tip, a newly applied language renews them all. The constructor only connects these
 * signals and sets no tip itself.
 */
#include "gui/mainwindow/slotloudnesstips.h"

#include "gui/mainwindow/slotgrid.h"
#include "gui/widgets/slotbutton.h"
#include "models/i18n/languages.h"
#include "models/loudness/loudnesstip.h"
#include "wall/cartwall.h"

#include <QLocale>

namespace tafelton {

SlotLoudnessTips::SlotLoudnessTips(const CartWall& wall, SlotGrid& grid, const Languages& languages, QObject* parent)
    : QObject(parent), m_wall(wall), m_grid(grid), m_languages(languages)
{
    connect(&wall, &CartWall::loudnessChanged, this, &SlotLoudnessTips::showTip);
    connect(&languages, &Languages::languageApplied, this, &SlotLoudnessTips::showAll);
}

void SlotLoudnessTips::showTip(int slot)
{
    // A slot without a file gets an empty tip, which removes the one its previous file left.
    const QString tip = m_wall.items()[slot].isAssigned()
        ? loudnessTip(m_wall.loudness(slot), m_languages.lines(), QLocale(m_languages.currentLanguage()))
        : QString();
    m_grid.button(slot)->setToolTip(tip);
}

void SlotLoudnessTips::showAll()
{
    for (int n = 1; n <= kSlotCount; ++n)
        showTip(n);
}

}  // namespace tafelton
