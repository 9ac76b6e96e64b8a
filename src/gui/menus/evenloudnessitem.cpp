/*
 * Ties a checkable menu item to the loudness switch in both directions.
 */
#include "gui/menus/evenloudnessitem.h"

#include "models/loudness/evenloudness.h"

#include <QAction>

namespace tafelton {

EvenLoudnessItem::EvenLoudnessItem(EvenLoudness& loudness, QAction* item, QObject* parent)
    : QObject(parent), m_loudness(loudness), m_item(item)
{
    item->setChecked(loudness.isOn());
    connect(item, &QAction::triggered, this, &EvenLoudnessItem::clicked);
    // setChecked emits toggled, not triggered, so showing the switch does not store it again.
    connect(&loudness, &EvenLoudness::changed, item, [item](bool on) { item->setChecked(on); });
}

void EvenLoudnessItem::clicked()
{
    m_loudness.setOn(m_item->isChecked());
}

}  // namespace tafelton
