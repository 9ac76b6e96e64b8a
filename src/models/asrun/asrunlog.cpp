#include "models/asrun/asrunlog.h"

#include "audio/engine/audioengine.h"
#include "models/asrun/measurementdatabase.h"
#include "models/base/dialogservice.h"
#include "models/base/errors.h"
#include "models/i18n/languagelines.h"
#include "models/settings/settingsstore.h"
#include "wall/cartwall.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

namespace tafelton {

AsRunLog::AsRunLog(CartWall& wall, std::function<QString()> cartFile, const LanguageLines& lines,
                   DialogService& dialogs, QWidget* window, QObject* parent)
    : QObject(parent),
      m_wall(wall),
      m_cartFile(std::move(cartFile)),
      m_lines(lines),
      m_dialogs(dialogs),
      m_window(window)
{
    m_wall.setPlayListener(this);
}

AsRunLog::~AsRunLog()
{
    m_wall.setPlayListener(nullptr);
    stop();
}

QString AsRunLog::defaultPath()
{
    return applicationDataFolder() + QStringLiteral("/Dravonel Software/Tafelton/tafelton.db");
}

int AsRunLog::readRetentionDays(SettingsStore& store)
{
    const QString name = QStringLiteral("asrunretentiondays");
    if (!store.openKey(kSettingsKey, true))
        return AsRunWriter::kDefaultRetentionDays;
    int days = AsRunWriter::kDefaultRetentionDays;
    try {
        if (store.valueExists(name))
            days = store.readInteger(name);
    } catch (...) {
        store.closeKey();
        throw;
    }
    store.closeKey();
    if (days < 1 || days > 36500)
        throw Error(QStringLiteral("The setting \"%1\" holds %2, which is not from 1 to 36500.").arg(name).arg(days));
    return days;
}

void AsRunLog::start(const QString& path, int retentionDays, int busyMs)
{
    stop();
    m_path = path;
    m_off = false;
    m_offReason.clear();
    m_lost = 0;
    const int generation = ++m_generation;
    AsRunWriter::Options options;
    options.path = path;
    options.retentionDays = retentionDays;
    options.busyMs = busyMs;
    // The writer's thread only hands its news over.
    m_writer = std::make_unique<AsRunWriter>(options, [this, generation](const AsRunWriter::News& news) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, news] {
                if (generation == m_generation)
                    hear(news);
            },
            Qt::QueuedConnection);
    });
    if (m_engine) {
        m_measurements = std::make_unique<MeasurementDatabase>(path, *m_writer);
        m_engine->setMeasurementStore(m_measurements.get());
    }
    emit stateChanged();
}

void AsRunLog::stop()
{
    // A play the wall did not end before the log goes ends with it.
    for (int slot = 1; slot <= kSlotCount; ++slot)
        playEnded(slot, PlayEnding::ProgramQuit, 0);
    // No decoder thread is in the store once the engine lets go of it.
    if (m_engine)
        m_engine->setMeasurementStore(nullptr);
    m_measurements.reset();
    // Its thread is gone once this returns; news it queued is for a writer
    // that is no more and is dropped by hear().
    m_writer.reset();
    ++m_generation;
    m_plays.fill(0);
}

bool AsRunLog::waitUntilWritten(int timeoutMs) const
{
    QElapsedTimer waited;
    waited.start();
    while (m_writer && !m_writer->failed()) {
        if (m_writer->ready() && m_writer->committed() >= m_writer->handedOver())
            return true;
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return false;
}

void AsRunLog::hear(const AsRunWriter::News& news)
{
    if (!m_writer)
        return;
    if (news.kind == AsRunWriter::News::Kind::Opened) {
        if (!news.damagedKeptAs.isEmpty())
            m_dialogs.information(
                m_window, m_lines[LanguageLine::AsRunLogDamaged].arg(m_path, news.damagedReason, news.damagedKeptAs));
        return;
    }
    if (m_off)
        return;
    m_off = true;
    m_offReason = QStringLiteral("%1: %2").arg(news.file, news.reason);
    emit stateChanged();
    // Said in a box only at the start: in the middle of a show a box would
    // cover the wall, and the indicator carries the reason.
    if (news.whileOpening)
        m_dialogs.information(m_window, m_lines[LanguageLine::AsRunLogUnusable].arg(news.file, news.reason));
}

void AsRunLog::hand(const PlayEvent& event)
{
    if (m_writer && !m_off && m_writer->push(event))
        return;
    ++m_lost;
    emit stateChanged();
}

void AsRunLog::playStarted(int slot, const SlotRecord& item, PressOrigin origin)
{
    if (!m_writer)
        return;
    const std::size_t at = static_cast<std::size_t>(slot - 1);
    PlayEvent event;
    event.kind = PlayEvent::Kind::Start;
    event.play = m_nextPlay++;
    event.utcMs = QDateTime::currentMSecsSinceEpoch();
    event.slot = slot;
    event.origin = origin;
    event.lengthMs = item.lengthMs;
    event.title = item.title;
    event.filePath = item.filePath;
    event.cartFile = m_cartFile ? m_cartFile() : QString();
    m_plays[at] = event.play;
    m_started[at] = std::chrono::steady_clock::now();
    hand(event);
}

void AsRunLog::playEnded(int slot, PlayEnding ending, int fadeMs)
{
    const std::size_t at = static_cast<std::size_t>(slot - 1);
    if (!m_writer || m_plays[at] == 0)
        return;
    PlayEvent event;
    event.kind = PlayEvent::Kind::End;
    event.play = m_plays[at];
    event.ending = ending;
    // A fade still sounds after the stop: what went on air ends with it.
    const auto played = std::chrono::steady_clock::now() - m_started[at];
    event.playedMs = std::chrono::duration_cast<std::chrono::milliseconds>(played).count() + std::max(0, fadeMs);
    m_plays[at] = 0;
    hand(event);
}

}  // namespace tafelton
