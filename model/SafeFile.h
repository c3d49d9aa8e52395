#pragma once

#include <functional>
#include <memory>

#include <QFile>
#include <QString>

// Something put between a writer and its file: given the open file, it returns the device
// the writer writes into. Tests put a device here that stops part way, as a full disk does.
using WriteStage = std::function<std::unique_ptr<QIODevice>(QIODevice& file)>;

// A file written whole or not at all. The bytes go to "<name>.tmp~" beside the target;
// commit() checks that every byte was taken, flushes them to the disk and only then renames
// the temporary file over the target, so a failure, or a kill midway, leaves the old file
// as it was and at most the temporary file, which the next write replaces. When the folder
// refuses new files but the target may be written, the target is truncated and rewritten
// in place instead (a failure then cannot keep the old bytes). Owns the open file and,
// until commit, the temporary file, which it removes when not committed.
class SafeFile
{
public:
    explicit SafeFile(const QString& path);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Opens the temporary file (or the target in place); false when neither can be written.
    bool open(const WriteStage& stage = {});
    // Where the writer puts its bytes; valid between open() and commit().
    QIODevice& device();
    // False when a byte was refused, flushing or syncing failed, or the rename failed.
    bool commit();
    bool writesInPlace() const { return inPlace; }

    // The temporary name used for `path`.
    static QString temporaryName(const QString& path);

private:
    class Guard;
    QString target;
    QString temporary;
    QFile file;
    std::unique_ptr<QIODevice> staged;
    std::unique_ptr<Guard> guard;
    bool inPlace = false;
    bool committed = false;
};

// Writes `bytes` to `path` through a SafeFile.
bool WriteFileSafely(const QString& path, const QByteArray& bytes, const WriteStage& stage = {});
