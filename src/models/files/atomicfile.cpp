#include "models/files/atomicfile.h"

#include "models/base/errors.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace tafelton {

namespace {

// Qt keeps the system's reason on most paths but not all: a write that stops
// part way returns a short count and sets no error, and a failure it cannot
// name reads "Unknown error". errno, saved right after the call, still has it.
QString reason(const QFileDevice& file, int savedErrno)
{
    QString text = file.errorString();
    const bool named = file.error() != QFileDevice::NoError && !text.isEmpty() && text != QLatin1String("Unknown error")
        && text != QCoreApplication::translate("QIODevice", "Unknown error");
    if (named || savedErrno == 0)
        return text;
    return QString::fromLocal8Bit(std::strerror(savedErrno));
}

[[noreturn]] void fail(const char* what, const QString& path, const QString& why)
{
    throw Error(QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, why));
}

void onFileSizeSignal(int) {}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // Unbuffered: every write reaches the file at once and reports its own
    // failure, instead of a buffer flushed later where the reason gets lost.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail("Cannot create", path, reason(file, errno));

    // A write that stops part way is tried again with the rest: the second
    // try fails at once and with the reason.
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString why = reason(file, errno);
            file.cancelWriting();
            fail("Cannot write", path, why);
        }
        done += n;
    }
    errno = 0;
    if (!file.commit())
        fail("Cannot write", path, reason(file, errno));
}

QString atomicWriteTarget(const QString& temporaryName)
{
    // QSaveFile's temporary: the target's name, a dot and six letters or
    // digits (an unnamed file linked under that name just before the rename).
    constexpr int kRandomPart = 6;
    const qsizetype dot = temporaryName.size() - kRandomPart - 1;
    if (dot < 1 || temporaryName[dot] != u'.')
        return {};
    for (qsizetype i = dot + 1; i < temporaryName.size(); ++i) {
        const QChar c = temporaryName[i];
        if (c.unicode() >= 128 || !c.isLetterOrNumber())
            return {};
    }
    return temporaryName.left(dot);
}

void ignoreFileSizeSignal()
{
    // A handler that does nothing rather than SIG_IGN: an ignored signal
    // stays ignored in programs started later, a handler does not.
    struct sigaction action = {};
    action.sa_handler = onFileSizeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace tafelton
