#include "model/SafeFile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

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

namespace
{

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

} // namespace

SafeFile::SafeFile(const QString& path)
    : target(resolvedTarget(path)), temporary(temporaryName(target))
{
}

SafeFile::~SafeFile()
{
    staged.reset();
    guard.reset();
    if (file.isOpen()) file.close();
    if (!committed && !inPlace && !temporary.isEmpty()) QFile::remove(temporary);
}

QString SafeFile::temporaryName(const QString& path)
{
    return path + QStringLiteral(".tmp~");
}

bool SafeFile::open(const WriteStage& stage)
{
    // A temporary file left by a write that was killed is replaced, whatever it is.
    QFile::remove(temporary);
    int fd = openFd(temporary, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) {
        const int why = errno;
        const QFileInfo existing(target);
        // Only a folder that refuses new files falls back; a full disk must not truncate.
        if ((why != EACCES && why != EPERM) || !existing.isFile()) return false;
        fd = openFd(target, O_WRONLY | O_TRUNC);
        if (fd < 0) return false;
        inPlace = true;
    } else if (QFileInfo::exists(target)) {
        // The replacement keeps the permissions of the file it replaces.
        QFile::setPermissions(temporary, QFileInfo(target).permissions());
    }
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    staged = stage ? stage(file) : nullptr;
    guard = std::make_unique<Guard>(staged ? *staged : static_cast<QIODevice&>(file));
    return true;
}

QIODevice& SafeFile::device()
{
    return *guard;
}

bool SafeFile::commit()
{
    if (!guard || !file.isOpen()) return false;
    const qint64 asked = guard->asked;
    const bool refused = guard->refused;
    staged.reset();
    guard.reset();
    bool ok = !refused && file.error() == QFileDevice::NoError && file.flush();
    // The size on disk says whether every byte arrived, whatever the stages reported.
    ok = ok && file.size() == asked && ::fsync(file.handle()) == 0;
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok || inPlace) return ok;
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return false;
    committed = true;
    return true;
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, const WriteStage& stage)
{
    SafeFile file(path);
    if (!file.open(stage)) return false;
    file.device().write(bytes);
    return file.commit();
}
