#include "model/files/SafeFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFileInfo>

// Counts what the writer asked to write and remembers any write that the device below did
// not take whole: encoders such as the JPEG writer ignore short writes.
class SafeFile::Guard : public QIODevice
{
public:
    explicit Guard(QIODevice& below) : below(below)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    qint64 asked = 0;
    bool refused = false;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        asked += length;
        const qint64 taken = below.write(data, length);
        if (taken != length) refused = true;
        return taken;
    }

private:
    QIODevice& below;
};

// While a FIFO is written, a reader that goes away must fail the write (EPIPE), not end
// the process with SIGPIPE: the signal is blocked on this thread and a SIGPIPE it raised
// is taken back before the mask is restored.
class SafeFile::PipeSignals
{
public:
    PipeSignals()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    }
    ~PipeSignals()
    {
        if (!alreadyPending) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec now{0, 0};
            while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    PipeSignals(const PipeSignals&) = delete;
    PipeSignals& operator=(const PipeSignals&) = delete;

private:
    sigset_t previous;
    bool alreadyPending = false;
};

namespace
{

// The longest file name a Linux file system takes, in bytes.
constexpr qsizetype kMaxNameBytes = 255;

// A symbolic link is written through: the file it names is replaced, the link stays.
QString resolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

int openFd(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
}

bool writeAll(int fd, const char* data, qint64 length)
{
    while (length > 0) {
        const ssize_t put = ::write(fd, data, size_t(length));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        length -= put;
    }
    return true;
}

} // namespace

SafeFile::SafeFile(const QString& path, SpecialTarget special)
    : target(resolvedTarget(path)), temporary(temporaryName(target)), special(special)
{
}

SafeFile::~SafeFile()
{
    staged.reset();
    guard.reset();
    if (file.isOpen()) file.close();
    pipeSignals.reset();
    const bool ownTemporary = mode == Mode::Replace || mode == Mode::CopyIn;
    if (!committed && ownTemporary && !keepTemporary && !temporary.isEmpty())
        QFile::remove(temporary);
}

QString SafeFile::temporaryName(const QString& path)
{
    const QString suffix = QStringLiteral(".tmp~");
    const qsizetype slash = path.lastIndexOf(u'/') + 1;
    const QString name = path.mid(slash);
    const QByteArray encoded = QFile::encodeName(name);
    if (encoded.size() + suffix.size() <= kMaxNameBytes) return path + suffix;
    // Too long with the suffix: the name's start keeps it recognisable, a hash of the
    // whole name keeps different long names apart.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(encoded, QCryptographicHash::Sha1).toHex().left(16));
    const qsizetype room = kMaxNameBytes - suffix.size() - hash.size() - 1;
    QString start;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype length = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const qsizetype more = QFile::encodeName(name.mid(i, length)).size();
        if (bytes + more > room) break;
        start += name.mid(i, length);
        bytes += more;
        i += length;
    }
    return path.left(slash) + start + u'~' + hash + suffix;
}

bool SafeFile::open(const WriteStage& stage)
{
    const QByteArray native = QFile::encodeName(target);
    struct stat link {
    };
    if (::lstat(native.constData(), &link) == 0) {
        struct stat info {
        };
        // A dangling symlink or a link loop: nothing sound to write.
        if (::stat(native.constData(), &info) != 0) return false;
        if (S_ISREG(info.st_mode)) {
            targetExists = true;
            ownerId = info.st_uid;
            groupId = info.st_gid;
            permissions = info.st_mode & 07777;
            if (info.st_nlink > 1) mode = Mode::CopyIn;
        } else if ((S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) &&
                   special == SpecialTarget::WriteInto) {
            mode = Mode::IntoFile;
        } else {
            return false; // a folder, block device, socket, or a special file not asked for
        }
    }
    if (!(mode == Mode::IntoFile ? openSpecial() : openTemporary())) return false;
    staged = stage ? stage(file) : nullptr;
    guard = std::make_unique<Guard>(staged ? *staged : static_cast<QIODevice&>(file));
    return true;
}

bool SafeFile::openTemporary()
{
    // A temporary file left by a write that was killed is replaced, whatever it is.
    QFile::remove(temporary);
    int fd = openFd(temporary, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) {
        const int why = errno;
        // Only a folder that refuses new files falls back; a full disk must not truncate.
        if ((why != EACCES && why != EPERM) || !targetExists) return false;
        fd = openFd(target, O_WRONLY | O_TRUNC | O_NOFOLLOW);
        if (fd < 0) return false;
        mode = Mode::InPlace;
    } else if (targetExists) {
        // The replacement keeps the owner and group where the process may give them (root
        // saving a user's file), then the permissions, which a change of owner may clear.
        if (::fchown(fd, ownerId, groupId) != 0) (void)!::fchown(fd, uid_t(-1), groupId);
        ::fchmod(fd, permissions);
    }
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool SafeFile::openSpecial()
{
    // Without a reader, opening a FIFO for writing would wait forever: O_NONBLOCK makes it
    // fail at once (ENXIO) instead.
    const int fd = openFd(target, O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {
    };
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) ||
        flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    if (S_ISFIFO(info.st_mode)) pipeSignals = std::make_unique<PipeSignals>();
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QIODevice& SafeFile::device()
{
    return *guard;
}

// Copies the complete temporary file into the target itself, which keeps its inode and so
// every hard link to it. Once the target is opened, a failure may leave it part-written:
// the temporary file is then kept, holding the whole new content.
bool SafeFile::copyIntoTarget()
{
    const int from = file.handle();
    const int to = openFd(target, O_WRONLY | O_NOFOLLOW);
    if (to < 0) return false;
    keepTemporary = true;
    char buffer[1 << 16];
    off_t offset = 0;
    bool ok = true;
    for (;;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        if (!writeAll(to, buffer, got)) {
            ok = false;
            break;
        }
        offset += got;
    }
    ok = ok && ::ftruncate(to, offset) == 0 && ::fsync(to) == 0;
    ok = ::close(to) == 0 && ok;
    if (ok) keepTemporary = false;
    return ok;
}

bool SafeFile::commit()
{
    if (!guard || !file.isOpen()) return false;
    const qint64 asked = guard->asked;
    const bool refused = guard->refused;
    staged.reset();
    guard.reset();
    bool ok = !refused && file.error() == QFileDevice::NoError && file.flush();
    if (mode == Mode::IntoFile) {
        // A device or FIFO has no size to check and nothing to sync.
        file.close();
        pipeSignals.reset();
        return ok && file.error() == QFileDevice::NoError;
    }
    // The size on disk says whether every byte arrived, whatever the stages reported.
    ok = ok && file.size() == asked && ::fsync(file.handle()) == 0;
    if (ok && mode == Mode::CopyIn) {
        ok = copyIntoTarget();
        file.close();
        if (ok) QFile::remove(temporary);
        committed = ok;
        return ok;
    }
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok || mode == Mode::InPlace) return ok;
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return false;
    committed = true;
    return true;
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, const WriteStage& stage,
                     SpecialTarget special)
{
    SafeFile file(path, special);
    if (!file.open(stage)) return false;
    file.device().write(bytes);
    return file.commit();
}
