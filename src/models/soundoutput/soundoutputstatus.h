#pragma once

#include "audio/common/audiotypes.h"
#include "models/i18n/languagelines.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

namespace tafelton {

class AudioEngine;
class CartWall;
class DialogService;
class LanguageLines;
class SettingsStore;

// What the window tells the user about the sound output: a message box once
// at start when nothing can play, an indicator for as long as sound does not
// reach an output, and the outcome of a new choice of device or latency.
// When sound moves to another way while it plays (a stand-in after a loss,
// the usual output again once it is back) the indicator names the new way:
// for as long as a stand-in plays, and for a few seconds after a return.
// A loss on air never brings a box up: it would cover the wall while the
// operator needs it; the indicator and the failure captions tell instead.
// GUI thread only.
class SoundOutputStatus : public QObject {
    Q_OBJECT

public:
    enum class State {
        Sounding,  // sound reaches the output
        Missing,   // there has been no output since start or since the last choice
        Lost,      // the output went away while it ran; it is being opened again
        Silent,    // the silent output that keeps time, asked for by its setting
    };

    // The output's state comes from the engine; the wall is given its word
    // for a slot without an output. dialogParent: the main window, for the
    // boxes.
    SoundOutputStatus(AudioEngine& engine, CartWall& wall, SettingsStore& store, const LanguageLines& lines,
                      DialogService& dialogs, QWidget* dialogParent, QObject* parent = nullptr);
    ~SoundOutputStatus() override;

    // The indicator's short text; empty while sound reaches the output.
    QString indicatorText() const;
    // The same with the sound system's reason, for the indicator's tool tip
    // and for accessibility tools.
    QString indicatorDetail() const;

    // Once, after the window was first shown: an information box with the
    // reason when there is no output. Later calls do nothing.
    void announceAtStart();

    // The choice in use, as the Audio output dialog opens on it.
    OutputChoice choice() const;
    // OK in the Audio output dialog: stores the choice and moves playback
    // there at once. A choice that changes nothing is only stored, so that
    // OK alone does not interrupt what plays. When the new output cannot be
    // opened, the reason is shown in a box, as at start.
    void choose(const OutputChoice& choice);

    // The indicator's texts and the wall's word for a slot without an
    // output follow a change of language.
    void refresh();

signals:
    // indicatorText() or indicatorDetail() changed.
    void indicatorChanged();

private:
    void outputChanged();
    State currentState() const;
    QString reason() const;
    QString message() const;
    QString line(LanguageLine n, const char* fallback) const;
    void followRoute();

    AudioEngine& m_engine;
    int m_outputListener = 0;
    CartWall& m_wall;
    SettingsStore& m_store;
    const LanguageLines& m_lines;
    DialogService& m_dialogs;
    QWidget* m_dialogParent;
    State m_state = State::Missing;
    bool m_announced = false;
    // A new choice was applied: its failure is told in a box if it comes
    // within this time. Later news is about something else.
    QDeadlineTimer m_choiceReport;
    // The way the sound took last while it sounded, and the way it moved
    // to that the indicator names now (empty: no notice).
    QString m_route;
    QString m_routeNotice;
    QTimer m_routeNoticeEnd;
};

// The sound system's reason for a missing output, worded for the user;
// notFound is the text for a chosen device that is not there ("%1" takes
// its name). Empty when the sound system gave none.
QString outputProblemReason(const OutputProblem& problem, const QString& notFound);

}  // namespace tafelton
