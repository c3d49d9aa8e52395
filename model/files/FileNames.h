#pragma once

#include <QString>

// File-name rules shared by the document, picture and export commands. Folder
// separators are "/", "\\" and the drive colon ":", so names stored by documents made
// on other systems still split the same way.

// Index just after the last folder separator, 0 when there is none.
qsizetype FolderEnd(const QString& path);
// The name after the last folder separator.
QString FileNameOf(const QString& path);
// The folder part without its trailing separator ("C:\" stays "C:\", "/" stays "/").
QString FolderOf(const QString& path);
// The extension from the last "." after the last folder separator, dot included.
QString ExtensionOf(const QString& path);
// `path` without its extension.
QString WithoutExtension(const QString& path);
// No folder, no extension.
QString BareName(const QString& path);
// The export and picture-loading rule: the extension is ".bmp" in any case.
bool HasBmpExtension(const QString& path);
// True when the name ends in ".png", in any case.
bool HasPngExtension(const QString& path);

// The file a photo's stored path names: the path itself when it exists, else a file of the
// same name in `documentFolder` (documents moved with their photos, or made on another
// system), else the stored path unchanged.
QString LocatePhoto(const QString& storedPath, const QString& documentFolder);

// The names of the regular files in `folder` that end in one of `extensions` (".jpg", in any
// case) but are no valid UTF-8, so that no path in text can name them and a folder listing
// leaves them out; each with its bytes outside UTF-8 written as \xNN, by name. Whoever lists
// the folder names these in a warning instead of dropping them without a word.
QStringList UndecodableFileNames(const QString& folder, const QStringList& extensions);
