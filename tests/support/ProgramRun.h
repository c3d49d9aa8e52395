#pragma once

// Running the built pelmora-export as a user would, and the command-line tools the tests read
// its files back with (poppler's), to their end: the exit code and what it printed.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun {
    bool finished = false; // started, and exited by itself within its time
    int exitCode = -1;     // -1 when not finished
    QByteArray out;        // standard output as written
    QString err;           // standard error, read as UTF-8

    bool ok() const { return exitCode == 0; }
};

struct RunOptions {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    int timeoutMs = 60000;
    // Above 0, the files the program writes may grow to this many bytes and no further, as on
    // a disk with that much room left: the shell counts the limit in blocks of 512 bytes, and
    // SIGXFSZ ignored turns it into failing writes.
    qint64 fileLimitBytes = 0;
};

inline QString ExporterPath()
{
    return QStringLiteral(PELMORA_PROGRAM_DIR "/pelmora-export");
}

inline ProgramRun RunProgram(const QString& program, const QStringList& args,
                             const RunOptions& options = {})
{
    QProcess process;
    process.setProcessEnvironment(options.environment);
    if (options.fileLimitBytes > 0) {
        const QString script = QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\" \"$@\"")
                                   .arg(options.fileLimitBytes / 512);
        process.start(QStringLiteral("/bin/sh"), QStringList{"-c", script, program} + args);
    } else {
        process.start(program, args);
    }
    ProgramRun run;
    if (!process.waitForFinished(options.timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    if (run.finished) run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline ProgramRun RunExporter(const QStringList& args, const RunOptions& options = {})
{
    return RunProgram(ExporterPath(), args, options);
}

// This process's environment with no display of any kind and Qt told to use `platform`, as a
// thumbnailer's sandbox or a login without a desktop gives.
inline QProcessEnvironment EnvironmentWithoutDisplay(const QString& platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    return env;
}

// The first page of `pdf` as poppler draws it at `dpi`, written to `prefix`.png on the way; a
// null image when pdftoppm fails.
inline QImage RasterisedPdf(const QString& pdf, const QString& prefix, int dpi)
{
    const ProgramRun run =
        RunProgram(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-singlefile"),
                    QStringLiteral("-png"), pdf, prefix});
    if (!run.ok()) return QImage();
    return QImage(prefix + QStringLiteral(".png"));
}
