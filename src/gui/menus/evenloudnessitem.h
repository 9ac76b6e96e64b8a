#pragma once

#include <QObject>

class QAction;

namespace tafelton {

class EvenLoudness;

// The Options menu's Even loudness item: a click stores its new check mark
// as the switch, and the item shows the switch as it is, however it was
// set. GUI thread only.
class EvenLoudnessItem : public QObject {
    Q_OBJECT

public:
    EvenLoudnessItem(EvenLoudness& loudness, QAction* item, QObject* parent = nullptr);

    // Once the item has switched its check mark.
    void clicked();

private:
    EvenLoudness& m_loudness;
    QAction* m_item;
};

}  // namespace tafelton
