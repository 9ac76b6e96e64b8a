#pragma once

#include <QByteArray>
#include <QString>

namespace tafelton {

// Every file the program writes goes through here.
//
// The bytes go to a temporary file beside the target, which takes the
// target's place only once all of it is on disk: a failure at any point
// leaves an existing file as it was. Where nothing can be created beside the
// target (a shared folder that is read-only while the file itself is
// writable) the target is written in place instead, and a failure there can
// leave it cut short. A temporary left behind by a killed program
// ("<name>.XXXXXX", a complete copy) is left alone here: only the start of
// the program, which can tell that no other copy of it is running, removes
// those that are provably its own (see app/leftovers).
//
// Throws tafelton::Error naming the file and the system's reason ("No space
// left on device", "Permission denied", ...). GUI thread or any other, one
// writer per file at a time.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// The target a temporary copy of this writer's stands for, by its file name
// ("show.cart.k3XbQ9" -> "show.cart"); empty when the name is not one of
// them.
QString atomicWriteTarget(const QString& temporaryName);

// Once at program start, before any thread: a write beyond the process's
// file-size limit then fails with its error instead of killing the program.
// Programs started from here get the default behaviour back.
void ignoreFileSizeSignal();

}  // namespace tafelton
