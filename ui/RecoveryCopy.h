#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

class QLockFile;

// The recovery copy of one window: the document's bytes written now and then while it has
// unsaved changes, so that a crash loses little. Every window has a copy of its own in the
// recovery folder ("recovery-<pid>-<n>.pmr", a plain document), locked with a lock file
// while the window runs and beside it a small side file naming the document's own file
// (empty for a new document). Copies whose lock no running window holds are what a start
// offers. Nothing is ever written through a symlink or into a device at a copy's name.
// Owns the lock of its copy.
class RecoveryCopy
{
public:
    explicit RecoveryCopy(const QString& folder);
    ~RecoveryCopy();
    RecoveryCopy(const RecoveryCopy&) = delete;
    RecoveryCopy& operator=(const RecoveryCopy&) = delete;

    QString folder() const { return Folder; }
    // This window's copy.
    QString path() const { return Path; }
    // Writes `bytes` as the copy of the document whose own file is `source` (empty: a new
    // document), whole or not at all. False when it could not be written.
    bool write(const QByteArray& bytes, const QString& source);
    // Removes the copy and its side file; the lock goes with them.
    void remove();

    // A copy left by a window that no longer runs, locked by this object while it is offered.
    struct Left {
        QString path;
        QString source; // the document's own file; empty for a new document
        QDateTime written;
    };
    // The next copy left by a window that no longer runs, newest first, each copy once per
    // window; anything else at a copy's name (a FIFO, a device, a folder, a link to one) is
    // removed or ignored, never read. The copy found stays locked until it is adopted or
    // dropped.
    std::optional<Left> nextLeft();
    // The found copy becomes this window's copy (its later writes go there).
    void adopt(const Left& left);
    // Removes the found copy.
    void drop(const Left& left);

    static QString sourceFileOf(const QString& copy) { return copy + QStringLiteral(".source"); }
    static QString lockFileOf(const QString& copy) { return copy + QStringLiteral(".lock"); }

private:
    QString Folder;
    QString Path;
    std::unique_ptr<QLockFile> Lock;      // this window's copy's lock, once written
    std::unique_ptr<QLockFile> FoundLock; // the lock of the copy nextLeft found
    QSet<QString> Seen;                   // copies nextLeft has looked at
};
