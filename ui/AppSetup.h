#pragma once

class QApplication;

// What the program sets up on its application object before the first window: its name,
// Qt's own Japanese texts and the font substitutions. No display name is set: the
// platform would append it to every window title ("確認 — Pelmora").
void SetUpApplication(QApplication& app);

// Installs Qt's Japanese translation of its standard dialogs and buttons, whatever the
// system locale; false when the translation file cannot be loaded.
bool InstallQtJapanese(QApplication& app);
