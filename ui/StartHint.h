#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

// What the empty window shows while no document is open: a short centred hint and buttons
// for ｶﾚﾝﾀﾞｰを作る (the first and default one: Enter presses it), 新規作成, 開く and the most
// recent documents, laid over the page area it is given and kept to that area's size. It
// owns only its labels and buttons; the commands are the window's, passed in as functions.
class StartHint : public QWidget
{
    Q_OBJECT
public:
    struct Commands {
        std::function<void()> makeCalendar;
        std::function<void()> newDocument;
        std::function<void()> open;
        std::function<void(int)> openRecent; // the n-th (0-based) recent document
    };
    // Lays the hint over `area` (a child of it, resized with it).
    StartHint(QWidget* area, Commands commands);

    // The recent documents offered, newest first; at most kShownRecent are shown.
    void setRecentFiles(const QStringList& paths);
    static constexpr int kShownRecent = 4;

    static QString hintText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Commands Run;
    QPushButton* MakeCalendar = nullptr;
    QWidget* RecentBox = nullptr;
    QVBoxLayout* RecentList = nullptr;
};
