#pragma once

#include <QByteArray>
#include <QString>

// Reading a file that the user or a document named, safely whatever is there: the file is
// opened without blocking (a FIFO never stalls the caller), must be a regular file once open
// (a device, pipe, socket or folder is refused, also behind a symlink), and is read up to a
// limit, so neither /dev/zero nor a file that grows while it is read can take all memory.
struct RegularFileRead {
    enum class Status {
        Read,       // bytes holds the whole file
        Missing,    // nothing at that path, or a dangling symlink
        NotRegular, // a device, FIFO, socket or folder
        TooLarge,   // the file has `limit` bytes or more
        Failed,     // the file could not be opened or read (rights, I/O error)
    };
    Status status = Status::Failed;
    QByteArray bytes;

    bool ok() const { return status == Status::Read; }
};

// Reads the regular file at `path`. Files of `limit` bytes or more are refused (TooLarge)
// before anything is allocated for them; with `truncate`, such a file gives its first
// `limit` bytes instead (status Read), for readers that use only a known prefix.
RegularFileRead ReadRegularFile(const QString& path, qint64 limit, bool truncate = false);

// True when `path` names, after symlinks, an existing regular file. Cheap: no read.
bool IsRegularFile(const QString& path);
