#pragma once

#include <QObject>

class QAction;
class QLabel;

namespace tafelton {

class DialogService;
class LanguageLines;
class LiveControl;
class LiveSettings;
class LiveControlDialog;

// The items for playing live: Fade out on stop, MIDI learn with the tool
// strip's label of what it waits for, and the live control dialog. Clicks
// go to the live settings and the controllers; the items show their state
// as it is, however it was set. GUI thread only.
class LiveItems : public QObject {
    Q_OBJECT

public:
    struct Items {
        QAction* fadeOnStop = nullptr;
        QAction* midiLearn = nullptr;
        QLabel* midiLearnLabel = nullptr;
        QAction* liveControl = nullptr;
    };

    LiveItems(LiveSettings& settings, LiveControl& live, const LanguageLines& lines, DialogService& dialogs,
              const Items& items, QObject* parent = nullptr);

    // The dialog, once it has been created.
    void setDialog(LiveControlDialog* dialog) { m_dialog = dialog; }

    // Once an item has switched its check mark.
    void fadeOnStopClicked();
    void midiLearnClicked();
    void runLiveControl();
    // Learning is offered only where MIDI has a port to arrive on: once the
    // controllers have started.
    void offerMidiLearn();
    // The MIDI learn item and label, in the language in use.
    void showMidiLearn();

private:
    LiveSettings& m_settings;
    LiveControl& m_live;
    const LanguageLines& m_lines;
    DialogService& m_dialogs;
    Items m_items;
    LiveControlDialog* m_dialog = nullptr;
};

}  // namespace tafelton
