#pragma once

#include "models/asrun/asrunwriter.h"
#include "wall/playlistener.h"
#include "wall/slottable.h"

#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <memory>

class QWidget;

namespace tafelton {

class AudioEngine;
class CartWall;
class MeasurementDatabase;
class DialogService;
class LanguageLines;
class SettingsStore;

// The as-run log: every play that reaches the main output, with how it
// ended and what fired it, kept in the database in the user's data folder.
// It listens to the wall's starts and ends and hands each to the writer
// thread without waiting; a database that cannot be used is said once
// (naming the file and the reason), logging is then off and the window
// shows that, and the wall plays on. GUI thread only.
class AsRunLog : public QObject, public PlayListener {
    Q_OBJECT

public:
    // cartFile: the cart open at a start, for its row. window: the parent
    // of the message.
    AsRunLog(CartWall& wall, std::function<QString()> cartFile, const LanguageLines& lines, DialogService& dialogs,
             QWidget* window, QObject* parent = nullptr);
    ~AsRunLog() override;

    // "tafelton.db" in the folder of the favourites.
    static QString defaultPath();
    // The days a play is kept (setting "asrunretentiondays", 1 to 36500;
    // 400 when not set). Throws Error naming a value out of range.
    static int readRetentionDays(SettingsStore& store);

    // Keeps the engine's measurements of files in the same database from
    // the next start() on, so that a later start measures nothing again.
    void keepMeasurementsOf(AudioEngine& engine) { m_engine = &engine; }

    // Opens the database at path in the background and logs from now on;
    // plays before it is open wait in the queue. Rows older than
    // retentionDays are removed then.
    void start(const QString& path, int retentionDays = AsRunWriter::kDefaultRetentionDays, int busyMs = 2000);
    // Writes what waits and closes the database (at quit, after the wall
    // has stopped every play).
    void stop();

    QString path() const { return m_path; }
    // True from start() until the database fails.
    bool isLogging() const { return m_writer && !m_off; }
    // Why logging is off: the file and the reason; empty while it is on.
    QString offReason() const { return m_offReason; }
    // Plays whose start or end could not be handed over (the queue was full,
    // or logging was off) since start().
    std::uint64_t lost() const { return m_lost; }
    // Every event handed over is in the database; false when that did not
    // happen within timeoutMs or logging failed. It waits: for tests and
    // tools, never on the wall's GUI thread while it plays.
    bool waitUntilWritten(int timeoutMs) const;

    void playStarted(int slot, const SlotRecord& item, PressOrigin origin) override;
    void playEnded(int slot, PlayEnding ending, int fadeMs) override;

signals:
    // Logging went off, or a lost count changed: the indicator follows.
    void stateChanged();

private:
    void hear(const AsRunWriter::News& news);
    void hand(const PlayEvent& event);

    CartWall& m_wall;
    const std::function<QString()> m_cartFile;
    const LanguageLines& m_lines;
    DialogService& m_dialogs;
    QWidget* m_window;
    QString m_path;
    std::unique_ptr<AsRunWriter> m_writer;
    AudioEngine* m_engine = nullptr;
    // After the writer, which it waits for: goes before it.
    std::unique_ptr<MeasurementDatabase> m_measurements;
    bool m_off = false;
    QString m_offReason;
    std::uint64_t m_lost = 0;
    int m_generation = 0;  // which writer's news is current
    std::uint64_t m_nextPlay = 1;
    // Per slot the play on air (0: none) and when it started.
    std::array<std::uint64_t, kSlotCount> m_plays{};
    std::array<std::chrono::steady_clock::time_point, kSlotCount> m_started{};
};

}  // namespace tafelton
