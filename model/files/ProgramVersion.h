#pragma once

#include <QString>

// The program's version, set once by the build (the CMake project's version), and the forms
// it is shown in: "--version" of both programs, the about dialog, the package.

// The version as the build gives it, e.g. "1.0".
QString ProgramVersion();

// The about dialog's caption for `version`: "Version " and the major number, a dot and the
// minor number in two digits, as the dialog has always shown it ("Version 1.00" for 1.0,
// "Version 1.12" for 1.12); a patch level above zero follows after another dot
// ("Version 1.02.3" for 1.2.3, "Version 1.00" for 1.0.0). A version that is not numbers and dots is
// shown as it is.
QString VersionCaption(const QString& version);

// The line "--version" prints: the program's name and its version.
QString VersionLine(const QString& programName);
