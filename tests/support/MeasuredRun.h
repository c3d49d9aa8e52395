#pragma once

// Running a program to its end as a user would, with its wall time and the most memory it
// held, for the tests and benchmarks that hold the exporter to its memory and speed.

#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>

#include <chrono>
#include <string>
#include <vector>

#include <QStringList>

extern char** environ;

struct MeasuredRun {
    double seconds = 0;
    double peakMb = 0; // the peak resident memory
    int exitCode = -1; // -1 when it could not be started or did not exit normally

    bool ok() const { return exitCode == 0; }
};

// Runs args[0] with the other arguments in this process's environment. A spawned child's
// peak starts from its parent's memory at the spawn, so a caller keeps its own small.
inline MeasuredRun RunMeasured(const QStringList& args)
{
    std::vector<std::string> owned;
    for (const QString& a : args)
        owned.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    MeasuredRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (argv.size() < 2 || posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}
