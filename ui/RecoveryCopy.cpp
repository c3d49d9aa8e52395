#include "ui/RecoveryCopy.h"

#include <atomic>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "model/files/RegularFile.h"
#include "model/files/SafeFile.h"

namespace
{

// A side file names one path; anything longer is not one of ours.
constexpr qint64 kSourceLimit = 64 * 1024;

// Removes what stands at `path` unless it is a regular file: a symlink (never followed), a
// FIFO, a device node or an empty folder. False when something other than a regular file
// stays there.
bool clearName(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink() && !info.exists()) return true;
    if (!info.isSymLink() && info.isFile()) return true;
    if (!info.isSymLink() && info.isDir()) return QDir().rmdir(path);
    return QFile::remove(path);
}

std::unique_ptr<QLockFile> lockOf(const QString& copy)
{
    auto lock = std::make_unique<QLockFile>(RecoveryCopy::lockFileOf(copy));
    // Only a lock whose window no longer runs is stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return nullptr;
    return lock;
}

} // namespace

RecoveryCopy::RecoveryCopy(const QString& folder) : Folder(folder)
{
    // One copy per window: the process and the window's number in it.
    static std::atomic<int> windows{0};
    Path = QStringLiteral("%1/recovery-%2-%3.pmr")
               .arg(Folder)
               .arg(QCoreApplication::applicationPid())
               .arg(++windows);
}

RecoveryCopy::~RecoveryCopy() = default;

bool RecoveryCopy::write(const QByteArray& bytes, const QString& source)
{
    if (!QDir().mkpath(Folder)) return false;
    if (!Lock) {
        Lock = lockOf(Path);
        if (!Lock) return false;
    }
    const QString side = sourceFileOf(Path);
    if (!clearName(Path) || !clearName(side)) return false;
    // Names of our own: nothing but a regular file is ever written there.
    return WriteFileSafely(side, source.toUtf8(), {}, SpecialTarget::Refuse) &&
           WriteFileSafely(Path, bytes, {}, SpecialTarget::Refuse);
}

void RecoveryCopy::remove()
{
    if (!Lock) return; // nothing written by this window
    QFile::remove(sourceFileOf(Path));
    QFile::remove(Path);
    Lock.reset();
}

std::optional<RecoveryCopy::Left> RecoveryCopy::nextLeft()
{
    FoundLock.reset();
    const QFileInfoList entries = QDir(Folder).entryInfoList(
        {QStringLiteral("recovery*.pmr")},
        QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Time);
    for (const QFileInfo& entry : entries) {
        const QString copy = entry.absoluteFilePath();
        if (Seen.contains(copy)) continue;
        Seen.insert(copy);
        auto lock = lockOf(copy); // held: a running window's copy
        if (!lock) continue;
        if (entry.isSymLink() || !IsRegularFile(copy)) {
            // Not a copy of ours: taken away without being opened, so it costs no
            // question at the next start either.
            clearName(copy);
            clearName(sourceFileOf(copy));
            continue;
        }
        Left left;
        left.path = copy;
        left.written = entry.lastModified();
        const QString side = sourceFileOf(copy);
        if (!QFileInfo(side).isSymLink()) {
            const RegularFileRead read = ReadRegularFile(side, kSourceLimit);
            if (read.ok()) left.source = QString::fromUtf8(read.bytes);
        }
        FoundLock = std::move(lock);
        return left;
    }
    return std::nullopt;
}

void RecoveryCopy::adopt(const Left& left)
{
    remove();
    Path = left.path;
    Lock = std::move(FoundLock);
}

void RecoveryCopy::drop(const Left& left)
{
    QFile::remove(sourceFileOf(left.path));
    QFile::remove(left.path);
    FoundLock.reset();
}
