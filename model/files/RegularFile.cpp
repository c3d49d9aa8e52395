/*
 * Reads a named file whole or up to a limit, and accepts it only after checking what was opened.
 * ReadRegularFile opens first and then tests the descriptor with fstat, so the object checked is
 * the object read. The result starts as Failed and a plain early return leaves it so; Read is set
 * at the very end.
 */
#include "RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace
{

// Owns the descriptor and closes it on every return path; a copy would close it twice.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor()
    {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

} // namespace

RegularFileRead ReadRegularFile(const QString& path, qint64 limit, bool truncate)
{
    RegularFileRead result;
    if (path.isEmpty()) {
        result.status = RegularFileRead::Status::Missing;
        return result;
    }
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    FileDescriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        // errno must still be the one open set, so no other system call may come in between.
        result.status = errno == ENOENT || errno == ENOTDIR ? RegularFileRead::Status::Missing
                                                            : RegularFileRead::Status::Failed;
        return result;
    }
    struct stat info {
    };
    if (::fstat(fd.get(), &info) != 0) return result;
    if (!S_ISREG(info.st_mode)) {
        result.status = RegularFileRead::Status::NotRegular;
        return result;
    }
    qint64 want = info.st_size;
    // A negative limit means none. With limit 10, a file of 9 bytes is read whole and one of 10
    // counts as too large.
    if (limit >= 0 && want >= limit) {
        if (!truncate) {
            result.status = RegularFileRead::Status::TooLarge;
            return result;
        }
        want = limit;
    }
    QByteArray bytes(static_cast<qsizetype>(want), Qt::Uninitialized);
    qint64 done = 0;
    while (done < want) {
        const ssize_t got = ::read(fd.get(), bytes.data() + done, static_cast<size_t>(want - done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return result;
        }
        if (got == 0) break; // shrank while read: keep what is there
        done += got;
    }
    bytes.truncate(static_cast<qsizetype>(done));
    // One more read must meet the end of the file. A file of reported size 0 that still yields
    // bytes, as under /proc, fails here. With truncate, further bytes are expected and not looked
    // for.
    if (!truncate && done == want) {
        // A file that grew while it was read is not read on: what it holds is unsettled.
        char extra = 0;
        ssize_t got;
        do {
            got = ::read(fd.get(), &extra, 1);
        } while (got < 0 && errno == EINTR);
        if (got != 0) return result;
    }
    result.status = RegularFileRead::Status::Read;
    result.bytes = std::move(bytes);
    return result;
}

bool IsRegularFile(const QString& path)
{
    // Tells only the state at this moment; ReadRegularFile makes its own check after opening.
    if (path.isEmpty()) return false;
    struct stat info {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}
