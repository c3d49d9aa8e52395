#pragma once

// Things that are not regular files, put where a table or an output is expected.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QString>

#include "model/files/TableText.h"

// Makes `kind` at `path`: "FIFO" (nobody writes or reads it), "device" (a symlink to
// /dev/zero, which never ends), "folder", or "too large" (a sparse regular file of
// kMaxTableBytes). False when it cannot be made.
inline bool MakeSpecialFile(const QString& kind, const QString& path)
{
    if (kind == u"FIFO") return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == u"device") return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == u"folder") return QDir().mkpath(path);
    if (kind == u"too large") {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.resize(kMaxTableBytes);
    }
    return false;
}

inline const QStringList& SpecialFileKinds()
{
    static const QStringList kinds{"FIFO", "device", "folder", "too large"};
    return kinds;
}
