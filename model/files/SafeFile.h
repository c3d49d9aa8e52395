#pragma once

#include <functional>
#include <memory>

#include <QFile>
#include <QString>

// Something put between a writer and its file: given the open file, it returns the device
// the writer writes into. Tests put a device here that stops part way, as a full disk does.
using WriteStage = std::function<std::unique_ptr<QIODevice>(QIODevice& file)>;

// What a write does with a target that exists and is neither a regular file nor a symlink
// to one. It is never replaced: a character device or FIFO the user named is written into
// (a FIFO only while a reader has it open), anything else refused.
enum class SpecialTarget {
    WriteInto, // names the user typed or chose
    Refuse,    // names the program made up (a recovery copy)
};

// A file written whole or not at all. The bytes go to a temporary file beside the target
// ("<name>.tmp~", shortened where the name would pass the folder's 255-byte limit);
// commit() checks that every byte was taken, flushes them to the disk and only then
// renames the temporary file over the target, so a failure, or a kill midway, leaves the
// old file as it was and at most the temporary file, which the next write replaces. The
// replacement keeps the old file's mode and, where the process may, its owner and group.
// A symlink to a regular file is written through (the link stays). A file with several
// hard links is written completely to the temporary file first and then copied into the
// file itself, so every name sees the new content. When the folder refuses new files but
// the target may be written, the target is truncated and rewritten in place (a failure
// then cannot keep the old bytes). Owns the open file and, until commit, the temporary
// file, which it removes when not committed.
class SafeFile
{
public:
    explicit SafeFile(const QString& path, SpecialTarget special = SpecialTarget::WriteInto);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Opens the temporary file (or the target in place); false when neither can be written,
    // and for a special target that is refused or a FIFO that no one reads.
    bool open(const WriteStage& stage = {});
    // Where the writer puts its bytes; valid between open() and commit().
    QIODevice& device();
    // False when a byte was refused, flushing or syncing failed, or the rename failed.
    bool commit();
    bool writesInPlace() const { return mode == Mode::InPlace; }

    // The temporary name used for `path`: in the same folder, the name followed by
    // ".tmp~", or for a long name its start, "~", a hash of the whole name and ".tmp~".
    static QString temporaryName(const QString& path);

private:
    enum class Mode {
        Replace,  // temporary file renamed over the target
        CopyIn,   // temporary file copied into the target (hard links)
        InPlace,  // the target truncated and written
        IntoFile, // a character device or FIFO written into
    };
    class Guard;
    class PipeSignals;
    bool openTemporary();
    bool openSpecial();
    bool copyIntoTarget();

    QString target;
    QString temporary;
    SpecialTarget special;
    Mode mode = Mode::Replace;
    bool targetExists = false;
    unsigned ownerId = 0, groupId = 0, permissions = 0;
    QFile file;
    std::unique_ptr<QIODevice> staged;
    std::unique_ptr<Guard> guard;
    std::unique_ptr<PipeSignals> pipeSignals;
    bool committed = false;
    bool keepTemporary = false;
};

// Writes `bytes` to `path` through a SafeFile.
bool WriteFileSafely(const QString& path, const QByteArray& bytes, const WriteStage& stage = {},
                     SpecialTarget special = SpecialTarget::WriteInto);
