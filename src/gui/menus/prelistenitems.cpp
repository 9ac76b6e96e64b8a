/*
 * Keeps two pairs of actions, a menu item and a tool button each, and an indicator label in step
 * with pre-listen and its output. Clicks go to PreListen, whose change signals lead to showState,
 * and that sets both actions of a pair from the current state. The indicator follows the output's
 * own signal.
 */
#include "gui/menus/prelistenitems.h"

#include "models/i18n/languagelines.h"
#include "models/prelisten/prelisten.h"
#include "models/soundoutput/prelistenoutput.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>

namespace tafelton {

PreListenItems::PreListenItems(PreListen& preListen, PreListenOutput& output, const LanguageLines& lines,
                               const Items& items, QObject* parent)
    : QObject(parent), m_preListen(preListen), m_output(output), m_lines(lines), m_items(items)
{
    // setChecked in showState does not emit triggered, so showing the switch does not set it
    // again.
    for (QAction* everyPress : {m_items.everyPressItem, m_items.everyPressButton})
        connect(everyPress, &QAction::triggered, this, [this](bool on) { m_preListen.setPressesPreListen(on); });
    for (QAction* stop : {m_items.stopItem, m_items.stopButton})
        connect(stop, &QAction::triggered, &m_preListen, &PreListen::stop);
    connect(&m_preListen, &PreListen::changed, this, &PreListenItems::showState);
    connect(&m_preListen, &PreListen::pressesPreListenChanged, this, &PreListenItems::showState);
    connect(&m_output, &PreListenOutput::indicatorChanged, this, &PreListenItems::showIndicator);
    showState();
    showIndicator();
}

void PreListenItems::showState()
{
    const bool available = m_preListen.isAvailable();
    const QString why = m_lines[LanguageLine::PreListenNeedsOutput];
    for (QAction* everyPress : {m_items.everyPressItem, m_items.everyPressButton}) {
        everyPress->setEnabled(available);
        // The switch shows the state however it was set (the other item,
        // or the output switched off).
        everyPress->setChecked(m_preListen.pressesPreListen());
    }
    // With an empty tip a QAction shows its own text instead.
    m_items.everyPressItem->setToolTip(available ? QString() : why);
    m_items.everyPressButton->setToolTip(available ? m_lines[LanguageLine::PreListenSwitchTip] : why);
    // Slot 0 means that nothing is being pre-listened: with an output available, slot 5 enables
    // both stop actions and slot 0 disables them.
    for (QAction* stop : {m_items.stopItem, m_items.stopButton})
        stop->setEnabled(available && m_preListen.slot() != 0);
    // A disabled tool button still shows its tip: it says why it is off.
    m_items.stopItem->setToolTip(available ? QString() : why);
    m_items.stopButton->setToolTip(available ? m_lines[LanguageLine::StopPreListenTip] : why);
}

void PreListenItems::showIndicator()
{
    QLabel* indicator = m_items.indicator;
    const QString text = m_output.indicatorText();
    // Read before setVisible below, which clears the hidden state. isHidden is the label's own
    // state, so a new text on a label already shown raises no second alert, even while the window
    // is hidden.
    const bool appears = !text.isEmpty() && indicator->isHidden();
    indicator->setText(text);
    indicator->setToolTip(m_output.indicatorDetail());
    indicator->setAccessibleDescription(m_output.indicatorDetail());
    indicator->setVisible(!text.isEmpty());
    if (appears) {
        QAccessibleEvent alert(indicator, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

}  // namespace tafelton
