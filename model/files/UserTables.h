#pragma once

#include <QString>

// Where the program's tables are read from. A user edits copies in their own configuration
// folder ($XDG_CONFIG_HOME/Pelmora, by default ~/.config/Pelmora), since an installed
// program's folder is not theirs to write; a table found there is read in place of the one
// beside the program.

// The user's configuration folder of the program (it need not exist).
QString UserTableFolder();

// The path of the table file `fileName`: in UserTableFolder() when a file of that name is
// there, else in `programFolder`.
QString FindTableFile(const QString& fileName, const QString& programFolder);
