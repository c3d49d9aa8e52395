/*
 * Collects a CalendarPlan from the user and draws its first page live, and keeps some of the
 * choices between runs in the settings file. A change of a control ends in updatePreview, which
 * reads the controls through plan(), builds a document from it and paints page 0, so the preview
 * and the finished calendar come from the same plan. The photo row itself is the list of photos:
 * each item carries its path, and photos() reads them back in row order. Thumbnails are made on
 * pool threads and return to the dialog's thread as queued calls, so only that thread touches the
 * widgets and the thumbnail tables. offer() overwrites layout, fonts, cell options and folder, so
 * it belongs before the user starts choosing.
 */
#include "ui/CalendarWizard.h"

#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QGuiApplication>
#include <QSpinBox>
#include <QVBoxLayout>

#include "model/files/Cp932.h"
#include "model/files/ExifData.h"
#include "model/files/FileNames.h"
#include "model/files/PhotoFormats.h"
#include "model/document/PageGeometry.h"
#include "render/PagePainter.h"
#include "render/PictureLoader.h"
#include "render/PhotoThumbnail.h"
#include "ui/CalendarOptionActions.h"
#include "ui/ModalUi.h"
#include "ui/WindowSettings.h"

namespace
{

// The longest side of a thumbnail in pixels. The row's sizes are derived from it: cells of 112 by
// 120 and a row 144 high.
constexpr int kThumbnailSide = 96;
// Limits the width of the preview as well as its height, so a page of either orientation fits a
// 360 by 360 square.
constexpr int kPreviewHeight = 360;
// Where a photo item keeps its full path. The item's text is only the file name, which two folders
// may share, so rows are matched by this value.
constexpr int kPathRole = Qt::UserRole;

// Fits an image into the thumbnail square without distorting it: 192 by 96 becomes 96 by 48. A
// null image is handed back as it is, since there is nothing to scale.
QImage scaledThumbnail(const QImage& image)
{
    return image.isNull() ? image
                          : image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation);
}

// Indexed like WizardChoices::fonts and the dialog's Fonts; loading and saving both go through
// this array, so its order has to stay that of the fonts.
constexpr const char* kFontKeys[3] = {"TitleFont", "DayFont", "WeekdayFont"};

// A font kept as "face,size,style,colour"; one that cannot be used is not taken.
QString fontText(const PartFont& f)
{
    // A face "Arial" of size 20, style 1 and colour 255 becomes "Arial,20,1,255". A comma in the
    // face is not escaped, which is why fontFromText counts its fields from the end.
    return QStringLiteral("%1,%2,%3,%4")
        .arg(ReadCp932Field(f.Name, kFontNameSize))
        .arg(f.Size)
        .arg(f.Style)
        .arg(f.Color);
}

// Reverses fontText: "A,B,12,0,255" splits into five fields, the last three give size 12, style 0
// and colour 255, and the rest is joined again to the face "A,B".
std::optional<PartFont> fontFromText(const QString& text)
{
    // The face may hold a comma itself: the numbers are the last three fields.
    QStringList parts = text.split(u',');
    // An absent key arrives here as an empty string, which splits into one empty field, so it
    // gives no font and the caller keeps its default.
    if (parts.size() < 4) return std::nullopt;
    const QStringList numbers = parts.mid(parts.size() - 3);
    parts.resize(parts.size() - 3);
    const QString face = parts.join(u',');
    if (face.trimmed().isEmpty()) return std::nullopt;
    // A failed conversion returns 0, which is also a valid style and colour; only these flags tell
    // the two apart.
    bool okSize = false, okStyle = false, okColour = false;
    const int size = numbers[0].toInt(&okSize);
    const int style = numbers[1].toInt(&okStyle);
    const uint colour = numbers[2].toUInt(&okColour);
    // The style is checked before it is narrowed to eight bits below; otherwise 256 would wrap to
    // 0 and pass as a style.
    if (!okSize || !okStyle || !okColour || size < 1 || size > 1000 || style < 0 || style > 15)
        return std::nullopt;
    PartFont f;
    // The face goes back to CP932, the encoding fontText reads the field in, with a limit one byte
    // below the size of the field.
    const QByteArray name = Cp932Fallback(face, kFontNameSize - 1);
    std::memcpy(f.Name, name.constData(), size_t(name.size()));
    f.Size = size;
    f.Style = uint8_t(style);
    f.Color = colour;
    return f;
}

} // namespace

// Starts from a fresh plan's fonts and replaces only what the file holds in usable form, so a
// caller can use the result whether or not anything was saved. `kept` tells the two cases apart.
WizardChoices LoadWizardChoices(const QString& settingsPath)
{
    WizardChoices c;
    const CalendarPlan defaults;
    c.fonts[0] = defaults.titleFont;
    c.fonts[1] = defaults.dayFont;
    c.fonts[2] = defaults.weekdayFont;
    // QSettings reads the whole file: only a regular file (or none) is read.
    if (settingsPath.isEmpty() || !SettingsFileUsable(settingsPath)) return c;
    QSettings s(settingsPath, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Wizard"));
    // The Layout key doubles as the mark of an earlier save: SaveWizardChoices writes it each
    // time, even for an empty name, and does not write `kept` itself.
    if (!s.contains(QStringLiteral("Layout"))) return c;
    c.kept = true;
    c.layout = s.value(QStringLiteral("Layout")).toString();
    c.folder = s.value(QStringLiteral("Folder")).toString();
    // Each font stands alone: a damaged DayFont leaves the default day font while the other two
    // are still taken.
    for (int i = 0; i < 3; ++i)
        if (const auto f = fontFromText(s.value(QLatin1String(kFontKeys[i])).toString()))
            c.fonts[i] = *f;
    // When the text gives no options, c.cells stays as it was constructed.
    if (const auto cells =
            CalendarOptionsNamed(s.value(QStringLiteral("Cells")).toString(), nullptr))
        c.cells = *cells;
    return c;
}

// Writes the choices in the form LoadWizardChoices reads. An empty path or an unusable settings
// file means nothing is saved, without a message.
void SaveWizardChoices(const QString& settingsPath, const WizardChoices& c)
{
    if (settingsPath.isEmpty() || !SettingsFileUsable(settingsPath)) return;
    QSettings s(settingsPath, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Wizard"));
    s.setValue(QStringLiteral("Layout"), c.layout);
    s.setValue(QStringLiteral("Folder"), c.folder);
    for (int i = 0; i < 3; ++i)
        s.setValue(QLatin1String(kFontKeys[i]), fontText(c.fonts[i]));
    // Only ticked options are listed, by name and joined with commas, so an option missing from
    // the text was off. QSettings quotes a string with commas in an INI file, so it comes back
    // whole and not as a list.
    QStringList cells;
    for (const CalendarOptionRow& row : CalendarOptionRows())
        if (c.cells.*row.member) cells.append(QLatin1String(row.name));
    s.setValue(QStringLiteral("Cells"), cells.join(u','));
    s.endGroup();
    // Writes the file now instead of leaving it to the destructor or the event loop.
    s.sync();
}

// Fits a sheet of A4 proportions into `size`, centred on grey, and draws the parts on it in list
// order, so a later part covers an earlier one.
QImage DrawLayoutIcon(const CalendarTemplate& layout, QSize size)
{
    QImage icon(size, QImage::Format_RGB32);
    icon.fill(Qt::lightGray);
    QPainter p(&icon);
    const double ratio = layout.landscape ? 297.0 / 210.0 : 210.0 / 297.0;
    // The full height is tried first and the width only if that is too wide. In 72 by 72 a
    // portrait sheet is about 51 by 72; a landscape one would be 102 wide, so it becomes 72 by 51.
    QSizeF page(size.height() * ratio, size.height());
    if (page.width() > size.width()) page = QSizeF(size.width(), size.width() / ratio);
    const QRectF sheet(
        QPointF((size.width() - page.width()) / 2, (size.height() - page.height()) / 2), page);
    p.fillRect(sheet, Qt::white);
    // Part rectangles are fractions of the page: x 0.5 on a sheet 51 wide lies 25.5 to the right
    // of its left edge.
    const auto place = [&](const QRectF& f) {
        return QRectF(sheet.x() + f.x() * sheet.width(), sheet.y() + f.y() * sheet.height(),
                      f.width() * sheet.width(), f.height() * sheet.height());
    };
    for (const TemplatePart& part : layout.parts) {
        const QRectF r = place(part.rect);
        if (part.kind == TemplatePartKind::Photo) {
            p.fillRect(r, QColor(120, 160, 200));
        } else if (part.kind == TemplatePartKind::Title) {
            // The bar stands for text, so it fills only half the width and 60 % of the height of
            // the title's rectangle, about its centre.
            const double h = r.height() * 0.6;
            p.fillRect(
                QRectF(r.center().x() - r.width() / 4, r.center().y() - h / 2, r.width() / 2, h),
                Qt::darkGray);
        } else {
            // Any part that is neither photo nor title is drawn as a month grid. A pen of width 0
            // stays one pixel wide; eight upright lines bound seven weekday columns and seven
            // level ones bound six weeks.
            p.setPen(QPen(Qt::gray, 0));
            for (int i = 0; i <= 7; ++i)
                p.drawLine(QPointF(r.left() + r.width() * i / 7, r.top()),
                           QPointF(r.left() + r.width() * i / 7, r.bottom()));
            for (int i = 0; i <= 6; ++i)
                p.drawLine(QPointF(r.left(), r.top() + r.height() * i / 6),
                           QPointF(r.right(), r.top() + r.height() * i / 6));
        }
    }
    return icon;
}

// Builds and fills the controls first and connects them last, because updatePreview reads nearly
// all of them and the pointers are unset until their widget is made. Templates, papers and context
// are kept as copies, but `ui` is a reference and must outlive the dialog.
CalendarWizard::CalendarWizard(QWidget* parent, ModalUi& ui, const TemplateList& templates,
                               const PaperTable& papers, const RenderContext& ctx)
    : QDialog(parent), Ui(ui), Templates(templates.templates), Papers(papers), Ctx(ctx)
{
    setObjectName(QStringLiteral("CalendarWizard"));
    setWindowTitle(QStringLiteral("ｶﾚﾝﾀﾞｰを作る"));
    const CalendarPlan defaults;
    Fonts[0] = defaults.titleFont;
    Fonts[1] = defaults.dayFont;
    Fonts[2] = defaults.weekdayFont;

    // 1. year, first month, paper
    YearBox = new QSpinBox(this);
    YearBox->setObjectName(QStringLiteral("YearBox"));
    // The range has to come before the value: a new spin box holds 0 to 99 and would clamp a
    // calendar year to 99.
    YearBox->setRange(kFirstCalendarYear, kLastCalendarYear);
    YearBox->setValue(defaults.year);
    MonthBox = new QComboBox(this);
    MonthBox->setObjectName(QStringLiteral("MonthBox"));
    // Months go in without data, since plan() takes the index plus one; an entry put before the
    // first would shift them all.
    for (int m = 1; m <= 12; ++m)
        MonthBox->addItem(QStringLiteral("%1月").arg(m));
    PaperBox = new QComboBox(this);
    PaperBox->setObjectName(QStringLiteral("PaperBox"));
    // Entries without a row above 0 are left out, so a position in the box need not equal the
    // entry number. The row is therefore stored with the item.
    for (int e = 0; e < Papers.entryCount(); ++e)
        if (const int row = Papers.rowOfEntry(e); row > 0)
            PaperBox->addItem(Papers.names().at(e), row);
    // Row 1 is preselected. findData gives -1 when it is not offered, and the first entry is taken
    // instead.
    PaperBox->setCurrentIndex(std::max(0, PaperBox->findData(1)));
    LandscapeBox = new QCheckBox(QStringLiteral("横向き"), this);
    LandscapeBox->setObjectName(QStringLiteral("LandscapeBox"));
    auto* when = new QGroupBox(QStringLiteral("年と用紙"), this);
    auto* whenForm = new QFormLayout(when);
    whenForm->addRow(QStringLiteral("年"), YearBox);
    whenForm->addRow(QStringLiteral("最初の月"), MonthBox);
    whenForm->addRow(QStringLiteral("用紙"), PaperBox);
    whenForm->addRow(QString(), LandscapeBox);

    // 2. layouts
    LayoutList = new QListWidget(this);
    LayoutList->setObjectName(QStringLiteral("LayoutList"));
    LayoutList->setViewMode(QListView::IconMode);
    LayoutList->setIconSize(QSize(72, 72));
    LayoutList->setResizeMode(QListView::Adjust);
    LayoutList->setMovement(QListView::Static);
    LayoutList->setWordWrap(true);
    LayoutList->setGridSize(QSize(150, 120));
    LayoutList->setMinimumHeight(2 * 120 + 8); // two rows of layouts with their names
    int first = 0;
    for (const CalendarTemplate& t : Templates) {
        auto* item = new QListWidgetItem(
            QIcon(QPixmap::fromImage(DrawLayoutIcon(t, QSize(72, 72)))), t.title, LayoutList);
        // The title is what the user sees; the name is what the settings keep and what offer()
        // looks for.
        item->setToolTip(t.name);
        // The item's constructor has already appended it to the list, so its row is count() - 1.
        // If no template has this name, row 0 stays the first choice.
        if (t.name == QLatin1String(kFirstWizardLayout)) first = LayoutList->count() - 1;
    }
    LayoutList->setCurrentRow(first);

    // 3. photos
    FolderEdit = new QLineEdit(this);
    FolderEdit->setObjectName(QStringLiteral("FolderEdit"));
    // The text changes only together with the photo row, through setPhotoFolder or the clear
    // button, so choices() can read the folder back from it.
    FolderEdit->setReadOnly(true);
    auto* folderButton = new QPushButton(QStringLiteral("ﾌｫﾙﾀﾞｰ..."), this);
    folderButton->setObjectName(QStringLiteral("FolderButton"));
    auto* addButton = new QPushButton(QStringLiteral("写真を追加..."), this);
    addButton->setObjectName(QStringLiteral("AddPhotoButton"));
    auto* clearButton = new QPushButton(QStringLiteral("写真なし"), this);
    clearButton->setObjectName(QStringLiteral("ClearPhotosButton"));
    PhotoList = new QListWidget(this);
    PhotoList->setObjectName(QStringLiteral("PhotoList"));
    PhotoList->setViewMode(QListView::IconMode);
    PhotoList->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    PhotoList->setGridSize(QSize(kThumbnailSide + 16, kThumbnailSide + 24));
    PhotoList->setMovement(QListView::Snap);
    PhotoList->setDragDropMode(QAbstractItemView::InternalMove);
    PhotoList->setDefaultDropAction(Qt::MoveAction);
    PhotoList->setFixedHeight(kThumbnailSide + 48); // one row, scrolled sideways
    PhotoList->setFlow(QListView::LeftToRight);
    PhotoList->setWrapping(false);
    auto* photos = new QGroupBox(QStringLiteral("写真（1か月に1枚、ドラッグで並べ替え）"), this);
    auto* photoLayout = new QVBoxLayout(photos);
    auto* photoButtons = new QHBoxLayout;
    photoButtons->addWidget(FolderEdit, 1);
    photoButtons->addWidget(folderButton);
    photoButtons->addWidget(addButton);
    photoButtons->addWidget(clearButton);
    photoLayout->addLayout(photoButtons);
    photoLayout->addWidget(PhotoList);

    // 4. titles and calendar options
    TitleBox = new QComboBox(this);
    TitleBox->setObjectName(QStringLiteral("TitleBox"));
    // The captions are samples of each style. The style itself travels as item data, so the
    // entries can be reordered without touching plan().
    TitleBox->addItem(QStringLiteral("2027年1月"), int(MonthTitleStyle::YearMonth));
    TitleBox->addItem(QStringLiteral("1月"), int(MonthTitleStyle::Month));
    TitleBox->addItem(QStringLiteral("January"), int(MonthTitleStyle::English));
    TitleBox->addItem(QStringLiteral("令和9年1月"), int(MonthTitleStyle::Era));
    TitleBox->addItem(QStringLiteral("なし"), int(MonthTitleStyle::None));
    GridBox = new QCheckBox(QStringLiteral("罫線"), this);
    GridBox->setObjectName(QStringLiteral("GridBox"));
    GridBox->setChecked(defaults.grid);
    EnglishBox = new QCheckBox(QStringLiteral("曜日を英語で"), this);
    EnglishBox->setObjectName(QStringLiteral("EnglishBox"));
    RedBox = new QCheckBox(QStringLiteral("日曜・祝日を赤"), this);
    RedBox->setObjectName(QStringLiteral("RedBox"));
    RedBox->setChecked(defaults.red);
    BlueBox = new QCheckBox(QStringLiteral("土曜を青"), this);
    BlueBox->setObjectName(QStringLiteral("BlueBox"));
    BlueBox->setChecked(defaults.blue);
    // The cell options start from those of the calendar confirmed last.
    const CalendarOptions cells = CalendarOptionActions::lastConfirmed();
    for (const CalendarOptionRow& row : CalendarOptionRows()) {
        auto* box = new QCheckBox(QString::fromUtf8(row.caption), this);
        // The size is read before the append below, so the names run from CellBox0 in the table's
        // order.
        box->setObjectName(QStringLiteral("CellBox%1").arg(CellBoxes.size()));
        box->setChecked(cells.*row.member);
        // Keeping the member pointer beside its box lets plan() and offer() handle the options in
        // a loop, so a new row of the table needs no code here.
        CellBoxes.append({row.member, box});
    }
    auto* titleFont = new QPushButton(QStringLiteral("月名のﾌｫﾝﾄ..."), this);
    titleFont->setObjectName(QStringLiteral("TitleFontButton"));
    auto* dayFont = new QPushButton(QStringLiteral("日付のﾌｫﾝﾄ..."), this);
    dayFont->setObjectName(QStringLiteral("DayFontButton"));
    auto* weekdayFont = new QPushButton(QStringLiteral("曜日のﾌｫﾝﾄ..."), this);
    weekdayFont->setObjectName(QStringLiteral("WeekdayFontButton"));
    auto* look = new QGroupBox(QStringLiteral("月名とｶﾚﾝﾀﾞｰ"), this);
    auto* lookForm = new QFormLayout(look);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(TitleBox, 1);
    titleRow->addWidget(titleFont);
    lookForm->addRow(QStringLiteral("月名"), titleRow);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* box : {GridBox, EnglishBox, RedBox, BlueBox})
        checks->addWidget(box);
    lookForm->addRow(checks);
    auto* cellRows = new QGridLayout;
    // Four boxes to a row: the box at index 5 goes to row 1, column 1.
    for (int i = 0; i < CellBoxes.size(); ++i)
        cellRows->addWidget(CellBoxes[i].box, i / 4, i % 4);
    lookForm->addRow(cellRows);
    auto* fonts = new QHBoxLayout;
    fonts->addWidget(dayFont);
    fonts->addWidget(weekdayFont);
    lookForm->addRow(fonts);

    PreviewLabel = new QLabel(this);
    PreviewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    // Room for both orientations from the start, so turning the page does not push the layout
    // about.
    PreviewLabel->setMinimumSize(kPreviewHeight, kPreviewHeight);
    PreviewLabel->setAlignment(Qt::AlignCenter);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("作成"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));

    auto* left = new QVBoxLayout;
    left->addWidget(when);
    left->addWidget(new QLabel(QStringLiteral("ﾚｲｱｳﾄ"), this));
    left->addWidget(LayoutList, 1);
    left->addWidget(look);
    // The photos sit under the preview, beside the settings rather than below them, so the
    // dialog keeps within a laptop's 768-pixel-high screen.
    auto* right = new QVBoxLayout;
    right->addWidget(PreviewLabel, 1);
    right->addWidget(photos);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addWidget(buttons);
    QSize size(960, 700);
    // The screen's free area cuts the wanted size down, but the minimum hint wins over that so
    // that no control is squeezed. The hint counts the contents only because the layouts are
    // already installed.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize()).expandedTo(minimumSizeHint());
    resize(size);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(folderButton, &QPushButton::clicked, this, &CalendarWizard::chooseFolder);
    connect(addButton, &QPushButton::clicked, this, &CalendarWizard::addPhotoFile);
    // The folder is cleared along with the photos; otherwise choices() would still report it and
    // the next run would bring its photos back.
    connect(clearButton, &QPushButton::clicked, this, [this] {
        FolderEdit->clear();
        setPhotos({});
    });
    connect(titleFont, &QPushButton::clicked, this, [this] { chooseFont(0); });
    connect(dayFont, &QPushButton::clicked, this, [this] { chooseFont(1); });
    connect(weekdayFont, &QPushButton::clicked, this, [this] { chooseFont(2); });
    connect(LayoutList, &QListWidget::currentRowChanged, this, &CalendarWizard::layoutChosen);
    connect(YearBox, &QSpinBox::valueChanged, this, &CalendarWizard::updatePreview);
    for (QComboBox* box : {MonthBox, PaperBox, TitleBox})
        connect(box, &QComboBox::currentIndexChanged, this, &CalendarWizard::updatePreview);
    for (QCheckBox* box : {LandscapeBox, GridBox, EnglishBox, RedBox, BlueBox})
        connect(box, &QCheckBox::toggled, this, &CalendarWizard::updatePreview);
    for (const CellBox& cell : CellBoxes)
        connect(cell.box, &QCheckBox::toggled, this, &CalendarWizard::updatePreview);
    // A drag reorders the rows after the move; the preview follows the new first photo.
    connect(PhotoList->model(), &QAbstractItemModel::rowsMoved, this,
            &CalendarWizard::updatePreview);
    // The first row was selected before its signal was connected, so the orientation of that
    // layout and the first preview are set up here.
    layoutChosen();
}

// Reads the controls afresh on each call and keeps nothing, so the preview, choices() and the
// window see the same state.
CalendarPlan CalendarWizard::plan() const
{
    CalendarPlan plan;
    plan.year = YearBox->value();
    plan.firstMonth = MonthBox->currentIndex() + 1;
    const int layout = LayoutList->currentRow();
    // With no row selected the plan keeps its default layout; updatePreview draws nothing for a
    // layout without parts.
    if (layout >= 0 && layout < Templates.size()) plan.layout = Templates.at(layout);
    if (!PaperSetup(Papers, PaperBox->currentData().toInt(), LandscapeBox->isChecked(),
                    plan.setup)) {
        // A paper table without a usable row: A4 as a new document has it.
        plan.setup = PageSetup{};
        if (LandscapeBox->isChecked()) std::swap(plan.setup.Width, plan.setup.Height);
    }
    plan.photos = photos();
    // The inverse of the int casts used when the box was filled.
    plan.titleStyle = MonthTitleStyle(TitleBox->currentData().toInt());
    plan.titleFont = Fonts[0];
    plan.dayFont = Fonts[1];
    plan.weekdayFont = Fonts[2];
    plan.grid = GridBox->isChecked();
    plan.englishWeekdays = EnglishBox->isChecked();
    plan.red = RedBox->isChecked();
    plan.blue = BlueBox->isChecked();
    // Options without a row in the table have no box and keep the plan's default.
    for (const CellBox& cell : CellBoxes)
        plan.cellOptions.*cell.option = cell.box->isChecked();
    return plan;
}

// Applies the saved choices first and the document's own days second, so 予定 is ticked even when it
// was saved unticked. Without saved choices the constructor's settings stand.
void CalendarWizard::offer(const WizardChoices& last, bool documentHasDays)
{
    if (last.kept) {
        // Selecting a row runs layoutChosen, which also takes over that layout's orientation. If
        // no name matches, the selection stays as it is.
        for (int i = 0; i < Templates.size(); ++i)
            if (Templates.at(i).name == last.layout) LayoutList->setCurrentRow(i);
        for (int i = 0; i < 3; ++i)
            Fonts[i] = last.fonts[i];
        for (const CellBox& cell : CellBoxes) {
            // Without the blocker each changed box would build and paint the page again; the end
            // of the method draws once for all of them.
            const QSignalBlocker block(cell.box);
            cell.box->setChecked(last.cells.*cell.option);
        }
    }
    if (documentHasDays) {
        for (const CellBox& cell : CellBoxes)
            if (cell.option == &CalendarOptions::ownDays) {
                const QSignalBlocker block(cell.box);
                cell.box->setChecked(true);
            }
    }
    // Both branches end in one redraw, which is needed because the fonts and the blocked boxes
    // have not reached the preview yet.
    if (last.kept && !last.folder.isEmpty() && QFileInfo(last.folder).isDir())
        setPhotoFolder(last.folder); // draws the preview
    else
        updatePreview();
}

WizardChoices CalendarWizard::choices() const
{
    WizardChoices c;
    c.kept = true;
    const int layout = LayoutList->currentRow();
    if (layout >= 0 && layout < Templates.size()) c.layout = Templates.at(layout).name;
    // The field shows the path with native separators; the stored one has forward slashes, as Qt's
    // file classes use them.
    c.folder = QDir::fromNativeSeparators(FolderEdit->text());
    for (int i = 0; i < 3; ++i)
        c.fonts[i] = Fonts[i];
    // Goes through plan() so that the boxes are read in one place only.
    c.cells = plan().cellOptions;
    return c;
}

// Row order is month order, including what the user has dragged. A photo added twice is listed
// twice.
QStringList CalendarWizard::photos() const
{
    QStringList paths;
    for (int i = 0; i < PhotoList->count(); ++i)
        paths.append(PhotoList->item(i)->data(kPathRole).toString());
    return paths;
}

// Replaces the whole row, including photos added one by one. The row and preview are filled before
// the warning, so the usable photos already show behind it.
void CalendarWizard::setPhotoFolder(const QString& folder)
{
    FolderEdit->setText(QDir::toNativeSeparators(folder));
    QStringList unusable;
    setPhotos(OrderPhotosByDate(PhotosInFolder(folder, &unusable)));
    // A photo a calendar cannot name is said, not silently missing from the row.
    if (!unusable.isEmpty())
        Ui.showWarning(this, QStringLiteral("ﾌｧｲﾙ名を読めない写真があるため、使わずに続けます。"
                                            "ﾌｧｲﾙ名を変えて下さい。\n%1")
                                 .arg(unusable.join(u'\n')));
}

// Rebuilds the row from nothing. Thumbnails already made are kept by path, so adding one photo to
// twelve makes only the new one.
void CalendarWizard::setPhotos(const QStringList& paths)
{
    PhotoList->clear();
    for (const QString& path : paths) {
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail(path))),
                                         FileNameOf(path), PhotoList);
        item->setData(kPathRole, path);
        // Without the drop flag an item cannot be dropped onto, so a dragged photo lands between
        // two others instead of replacing one.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    }
    updatePreview();
}

CalendarWizard::~CalendarWizard()
{
    // A thumbnail thread must not outlive the dialog it reports to; what it would post after
    // this is dropped with the dialog.
    ThumbnailThreads.clear();
    // clear() takes out only tasks that have not started; a running one still holds `this`, so it
    // has to finish while the dialog exists.
    ThumbnailThreads.waitForDone();
}

QImage CalendarWizard::thumbnail(const QString& path)
{
    if (const auto kept = Thumbnails.constFind(path); kept != Thumbnails.constEnd()) return *kept;
    // Keeps a path from being started twice, when it stands in the row twice or the row is rebuilt
    // before its thumbnail is ready.
    if (!ThumbnailsAsked.contains(path)) {
        ThumbnailsAsked.insert(path);
        // Camera photos without a preview take a tenth of a second or more each: the row
        // lists them at once and each thumbnail comes in as it is made.
        ThumbnailThreads.start([this, path] {
            // Runs on a pool thread and uses only its own copy of the path. The result is a QImage
            // because pixmaps belong to the GUI thread.
            const QImage image = PhotoThumbnail(path, kThumbnailSide);
            // The queued call runs thumbnailMade on the dialog's thread, which is why Thumbnails
            // and the row need no lock.
            QMetaObject::invokeMethod(
                this, [this, path, image] { thumbnailMade(path, image); }, Qt::QueuedConnection);
        });
    }
    // The blank is not stored in Thumbnails, so a later call still finds the real one once it is
    // made.
    QImage blank(kThumbnailSide, kThumbnailSide, QImage::Format_RGB32);
    blank.fill(palette().color(QPalette::Midlight));
    return blank;
}

void CalendarWizard::thumbnailMade(const QString& path, const QImage& made)
{
    // A null image means the photo gave no thumbnail. The error picture is stored in its place, so
    // the photo counts as done and is not left blank.
    const QImage image = made.isNull() ? scaledThumbnail(ErrorPicture()) : made;
    Thumbnails.insert(path, image);
    const QIcon icon(QPixmap::fromImage(image));
    // The row may have been reordered or rebuilt since the thumbnail was asked for, so items are
    // found by path, and each one with that path gets the icon.
    for (int i = 0; i < PhotoList->count(); ++i)
        if (PhotoList->item(i)->data(kPathRole).toString() == path)
            PhotoList->item(i)->setIcon(icon);
}

void CalendarWizard::waitForThumbnails()
{
    // The order matters: a thread posts its result before it ends, so once the pool is idle all
    // results are queued and the next line delivers them without an event loop.
    ThumbnailThreads.waitForDone();
    QCoreApplication::sendPostedEvents(this);
}

void CalendarWizard::chooseFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("写真のﾌｫﾙﾀﾞｰ"), FolderEdit->text());
    // Cancelling gives an empty string and leaves the folder and the photos alone.
    if (!folder.isEmpty()) setPhotoFolder(folder);
}

void CalendarWizard::addPhotoFile()
{
    ModalUi::FileRequest r;
    r.title = QStringLiteral("写真を追加");
    r.filter = PhotoFileFilter();
    r.picturePreview = true;
    // The new photo goes to the end, for the month after the last one, and is not sorted in by
    // date. FolderEdit stays as it is, so only the folder is offered again next time.
    if (const auto path = Ui.chooseFile(this, r)) setPhotos(photos() << *path);
}

// `which` indexes Fonts: 0 title, 1 day numbers, 2 weekdays. A cancelled font dialog keeps the old
// font and draws nothing.
void CalendarWizard::chooseFont(int which)
{
    if (const auto font = Ui.chooseFont(this, Fonts[which])) {
        Fonts[which] = *font;
        updatePreview();
    }
}

void CalendarWizard::layoutChosen()
{
    const int layout = LayoutList->currentRow();
    // A layout comes with the orientation it is drawn for; the user may still turn it.
    if (layout >= 0 && layout < Templates.size()) {
        // The toggle would otherwise redraw once by itself and the call below a second time.
        const QSignalBlocker block(LandscapeBox);
        LandscapeBox->setChecked(Templates.at(layout).landscape);
    }
    updatePreview();
}

// Builds the document the plan describes but paints only its page 0, scaled down to the preview.
// It works on the dialog's thread and replaces the previous picture whole.
void CalendarWizard::updatePreview()
{
    const CalendarPlan p = plan();
    if (p.layout.parts.isEmpty()) return;
    const Document doc = MakeCalendarDocument(p, Ctx);
    const QSize page = PageSizePixels(doc.setup, 96, 96);
    // The smaller ratio lets the longer side decide. A4 upright at 96 dpi is about 794 by 1123
    // pixels, so the scale is 360 / 1123, about 0.32, and the picture about 254 by 360.
    const double scale =
        std::min(double(kPreviewHeight) / page.height(), double(kPreviewHeight) / page.width());
    // At least one pixel each way, so that a very narrow page cannot round down to an empty image
    // that no painter can draw on.
    QImage image(
        QSize(std::max(1, int(page.width() * scale)), std::max(1, int(page.height() * scale))),
        QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    PagePaint options;
    options.deviceScale = scale;
    options.cache = &PreviewPhotos;
    PaintPage(painter, doc, 0, Ctx, options);
    // Painting has to be over before the image is shared with Preview and the label.
    painter.end();
    Preview = image;
    PreviewLabel->setPixmap(QPixmap::fromImage(image));
}
