#pragma once

#include "audio/engine/audioengine.h"
#include "models/i18n/languagelines.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

namespace tafelton {

class LanguageLines;
class SettingsStore;

// The pre-listen output: an engine of its own (its own mixer, output and
// supervisor with its own retry) on the device chosen for pre-listen, or
// no engine at all while pre-listen is off. Nothing here touches the main
// engine: losing the pre-listen device is told by its own indicator and
// retried by its own supervisor. GUI thread only.
class PreListenOutput : public QObject {
    Q_OBJECT

public:
    // base: the main engine's kind of output and factory, so that the
    // pre-listen output is of the same kind (driven in tests, silent with
    // TAFELTON_AUDIO_OUTPUT=null). Opens the stored choice at once; a
    // stored value of the wrong type reads as off (the window reports it).
    PreListenOutput(const AudioEngine::Options& base, SettingsStore& store, const LanguageLines& lines,
                    QObject* parent = nullptr);
    ~PreListenOutput() override;

    // The pre-listen engine; null while pre-listen is off.
    AudioEngine* engine() const { return m_engine.get(); }
    // The chosen device (empty: the default one); none while off.
    std::optional<std::string> device() const { return m_device; }

    // OK in the Audio output dialog: stores the choice and applies it. Off
    // ends the engine; a device starts one, or moves the running one. The
    // latency is the main output's preset.
    void choose(const std::optional<std::string>& device, LatencyPreset latency);

    // The pre-listen indicator: empty while pre-listen is off or sounding
    // with nothing to tell; its detail carries the sound system's reason.
    QString indicatorText() const;
    QString indicatorDetail() const;
    // A pre-listen that could not start: named in the indicator for a while.
    void tellFailure(const QString& what);
    // The indicator follows a change of language.
    void refresh() { emit indicatorChanged(); }

signals:
    void indicatorChanged();
    // Before the engine goes or is replaced: whatever plays on it is over.
    void engineAboutToChange();
    // After it came or went.
    void engineChanged();

private:
    void open(const std::string& device, LatencyPreset latency);
    void close();
    void outputChanged();
    QString line(LanguageLine n, const char* fallback) const;

    AudioEngine::Options m_base;
    SettingsStore& m_store;
    const LanguageLines& m_lines;
    std::unique_ptr<AudioEngine> m_engine;
    int m_outputListener = 0;
    std::optional<std::string> m_device;
    bool m_lost = false;
    QString m_failure;
    QTimer m_failureEnd;
};

}  // namespace tafelton
