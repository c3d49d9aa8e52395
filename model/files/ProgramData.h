#pragma once

#include <QString>

// Where the program finds the files it ships with (the holiday and paper tables, the help
// page). A portable folder or the build keeps them beside the executable; an installed
// package keeps the executables in /usr/bin and the files in /usr/share/pelmora, found
// from the executable as ../share/pelmora, so no path is built in.

// The shipped files' folder for a program whose executable is in `executableFolder`: that
// folder when one of the shipped files is there, else ../share/pelmora from it when that
// folder exists, else `executableFolder` (the tables' built-in rows then apply).
QString ProgramDataFolder(const QString& executableFolder);

// ProgramDataFolder of the running program (QCoreApplication::applicationDirPath()).
QString ProgramDataFolder();

// True when the shipped files live beside the executable (a portable folder), where the
// program may also keep its settings; false for an installed package, whose folders are
// never the user's to write.
bool ProgramDataBesideExecutable();
