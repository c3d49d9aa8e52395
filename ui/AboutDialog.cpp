/*
 * Builds a small dialog of fixed size and makes two plain labels act as links. The constructor
 * sets the font first, so that the labels are measured with it, then creates the controls and
 * installs the dialog as event filter on both links. The filter turns hovering into a colour
 * change and a left click into openLink(), which hands the address to the ModalUi. That object is
 * held by reference and must outlive the dialog.
 */
#include "ui/AboutDialog.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "model/files/ProgramVersion.h"
#include "render/PartFonts.h"
#include "ui/ModalUi.h"

// The icons live in the static ui library, whose resource initialiser nothing else
// references; register them explicitly before the first use.
static void registerResources()
{
    // The static local runs the lambda on the first call only, so repeated dialogs cost nothing.
    // The function stands outside the unnamed namespace because Q_INIT_RESOURCE declares an
    // external function and does not work inside a namespace.
    static const bool done = [] {
        Q_INIT_RESOURCE(pelmora);
        return true;
    }();
    Q_UNUSED(done);
}

namespace
{
QLabel* makeLabel(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// The tag records the kind of link, 0 for mail and 1 for web, and openLink() reads it back. The
// text must be the bare address, since it is also what gets opened.
QLabel* makeLink(QWidget* parent, const QString& text, int tag, int y, const QString& hint)
{
    QLabel* label = makeLabel(parent, text, 40, y);
    label->setProperty("Tag", tag);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(hint);
    return label;
}
} // namespace

AboutDialog::AboutDialog(QWidget* owner, ModalUi& ui)
    : KeyPreviewDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint),
      Ui(ui)
{
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    QFont font(QString::fromUtf8(kDefaultFaceName));
    // The size is in pixels, like the fixed coordinates below, so the text keeps its proportion to
    // the layout whatever the screen's resolution.
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(281, 85);

    registerResources();
    IconFrame = new QFrame(this);
    IconFrame->setGeometry(8, 8, 37, 37);
    IconFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Icon = new QLabel(IconFrame);
    const QPixmap picture(QStringLiteral(":/icons/pelmora.png"));
    Icon->setPixmap(picture);
    Icon->setGeometry(2, 2, picture.width(), picture.height());

    NameLabel = makeLabel(this, QStringLiteral("Pelmora"), 56, 12);
    QFont title = font;
    title.setPixelSize(16);
    NameLabel->setFont(title);
    // makeLabel() measured the text at 12 pixels, so the label must be measured again at 16 or the
    // name would be cut off.
    NameLabel->adjustSize();
    VersionLabel = makeLabel(this, VersionCaption(ProgramVersion()), 56, 32);
    MailCaption = makeLabel(this, QStringLiteral("Mail:"), 8, 52);
    MailLink =
        makeLink(this, QStringLiteral(PELMORA_AUTHOR_MAIL), 0, 52, QStringLiteral("ﾒｰﾙを送る"));
    UrlCaption = makeLabel(this, QStringLiteral("URL:"), 8, 68);
    WebLink = makeLink(this, QStringLiteral(PELMORA_AUTHOR_URL), 1, 68,
                       QString::fromUtf8(PELMORA_AUTHOR_NAME) + QStringLiteral("のﾎｰﾑﾍﾟｰｼﾞを開く"));

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setGeometry(196, 12, 75, 21);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);

    // Enter, leave and release events go to the labels and not to the dialog, so it has to watch
    // them through a filter.
    MailLink->installEventFilter(this);
    WebLink->installEventFilter(this);
    previewKeys();
}

void AboutDialog::setLinkColour(QLabel* label, const QColor& colour)
{
    // The label's own palette is copied and one role replaced, which leaves its other colours as
    // they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void AboutDialog::openLink(QLabel* sender)
{
    const QString caption = sender->text();
    Ui.openUrl(sender->property("Tag").toInt() == 0 ? QStringLiteral("mailto:") + caption
                                                    : caption);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* link = qobject_cast<QLabel*>(watched);
    if (link && (link == MailLink || link == WebLink)) {
        switch (event->type()) {
        case QEvent::Enter:
            setLinkColour(link, Qt::blue);
            return true;
        case QEvent::Leave:
            setLinkColour(link, Qt::black);
            return true;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A label that was pressed also receives the release when the mouse has left it, so
            // the position is checked: dragging off the link before letting go cancels the click.
            // Other buttons and outside releases go on to the base class.
            if (mouse->button() == Qt::LeftButton &&
                link->rect().contains(mouse->position().toPoint())) {
                openLink(link);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return KeyPreviewDialog::eventFilter(watched, event);
}
