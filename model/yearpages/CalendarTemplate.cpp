/*
 * Turns small JSON layouts into checked CalendarTemplate values and gathers them from two places,
 * the compiled-in resources and a folder on disk. LoadCalendarTemplates registers the resources,
 * then runs loadFolder over them and afterwards over the disk folder; both fill one TemplateList,
 * in which a later template replaces an earlier one of the same name. A listed file goes through
 * readTemplateFile and then ParseCalendarTemplate, which checks the parts with readPart and
 * readRect. A file that fails at either step adds a warning, and the others still load.
 */
#include "model/yearpages/CalendarTemplate.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/files/RegularFile.h"
#include "model/files/UserTables.h"

// The shipped templates are compiled into the core library; a static library's resources
// are registered by hand.
static void registerShippedTemplates()
{
    // Qt's macro cannot be used inside a namespace, so this function stands at global scope, ahead
    // of the unnamed one.
    Q_INIT_RESOURCE(templates);
}

namespace
{

// `rect` is written only on success. A value that is no array converts to an empty one and fails
// the size check.
bool readRect(const QJsonValue& v, QRectF& rect)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4) return false;
    double n[4];
    for (int i = 0; i < 4; ++i) {
        if (!a.at(i).isDouble()) return false;
        n[i] = a.at(i).toDouble();
        if (!std::isfinite(n[i])) return false;
    }
    // Decimal fractions such as 0.7 and 0.3 are inexact in binary, so a sum meant to be 1 may come
    // out a hair above it. The slack absorbs that, while [0.5, 0, 0.6, 1] is still refused, its
    // right edge being at 1.1.
    constexpr double slack = 1e-9;
    if (n[0] < 0 || n[1] < 0 || n[2] <= 0 || n[3] <= 0 || n[0] + n[2] > 1 + slack ||
        n[1] + n[3] > 1 + slack)
        return false;
    rect = QRectF(n[0], n[1], n[2], n[3]);
    return true;
}

// `index` counts from 0 and the messages from 1. On failure `part` may be half filled;
// ParseCalendarTemplate then drops it.
bool readPart(const QJsonObject& o, int index, TemplatePart& part, QString& error)
{
    const QString kind = o.value(QLatin1String("kind")).toString();
    if (kind == QLatin1String("photo"))
        part.kind = TemplatePartKind::Photo;
    else if (kind == QLatin1String("calendar"))
        part.kind = TemplatePartKind::Calendar;
    else if (kind == QLatin1String("title"))
        part.kind = TemplatePartKind::Title;
    else {
        error = QStringLiteral("part %1: unknown kind \"%2\"").arg(index + 1).arg(kind);
        return false;
    }
    if (!readRect(o.value(QLatin1String("rect")), part.rect)) {
        error = QStringLiteral("part %1: \"rect\" must be [x, y, width, height] within 0..1")
                    .arg(index + 1);
        return false;
    }
    const QJsonValue month = o.value(QLatin1String("month"));
    if (!month.isUndefined()) {
        // A month that is no number becomes -1 and fails the range test; the floor test refuses
        // fractions such as 1.5. With no month given, the part keeps 0.
        const double m = month.toDouble(-1);
        if (m != std::floor(m) || m < 0 || m > 11) {
            error = QStringLiteral("part %1: \"month\" must be 0 to 11").arg(index + 1);
            return false;
        }
        part.month = int(m);
    }
    const QJsonValue size = o.value(QLatin1String("size"));
    if (!size.isUndefined()) {
        const double s = size.toDouble(-1);
        // An absent size leaves the field at 0, a value the file itself cannot give, so 0 means
        // "not set".
        if (!(s > 0 && s <= 1)) {
            error =
                QStringLiteral("part %1: \"size\" must be above 0 and at most 1").arg(index + 1);
            return false;
        }
        part.size = s;
    }
    const QJsonValue panel = o.value(QLatin1String("panel"));
    if (!panel.isUndefined()) {
        // The kind must already be read here, as a photo may say false but not true.
        if (!panel.isBool() || (panel.toBool() && part.kind == TemplatePartKind::Photo)) {
            error = QStringLiteral("part %1: \"panel\" must be true or false, on a calendar or "
                                   "a title")
                        .arg(index + 1);
            return false;
        }
        part.panel = panel.toBool();
    }
    return true;
}

} // namespace

int CalendarTemplate::monthsPerPage() const
{
    // Distinct months are counted, not the span they cover: calendars at 0, 0 and 1 give 2, and a
    // single one at 5 gives 1. Titles do not count. The floor of 1 keeps the result fit to divide
    // by.
    std::set<int> months;
    for (const TemplatePart& p : parts)
        if (p.kind == TemplatePartKind::Calendar) months.insert(p.month);
    return std::max<int>(1, int(months.size()));
}

int CalendarTemplate::photosPerPage() const
{
    return int(std::count_if(parts.begin(), parts.end(), [](const TemplatePart& p) {
        return p.kind == TemplatePartKind::Photo;
    }));
}

// The template is built in a local and copied to `out` only after the last check, so a failure
// leaves `out` as it was. The first failed check sets `error` and ends the parse.
bool ParseCalendarTemplate(const QByteArray& json, const QString& name, CalendarTemplate& out,
                           QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = parseError.errorString();
        return false;
    }
    if (!doc.isObject()) {
        error = QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject o = doc.object();
    CalendarTemplate t;
    t.name = name;
    t.title = o.value(QLatin1String("title")).toString(name);
    const QString orientation = o.value(QLatin1String("orientation")).toString();
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape")) {
        error = QStringLiteral("\"orientation\" must be \"portrait\" or \"landscape\"");
        return false;
    }
    t.landscape = orientation == QLatin1String("landscape");
    // A missing "parts", or one that is no array, reads as an empty array and gets the same
    // message as an empty list.
    const QJsonArray parts = o.value(QLatin1String("parts")).toArray();
    if (parts.isEmpty() || parts.size() > kMaxTemplateParts) {
        error = QStringLiteral("\"parts\" must list 1 to %1 parts").arg(kMaxTemplateParts);
        return false;
    }
    for (int i = 0; i < parts.size(); ++i) {
        TemplatePart part;
        // An entry that is no object reads as an empty one, which readPart refuses for its unknown
        // kind.
        if (!readPart(parts.at(i).toObject(), i, part, error)) return false;
        t.parts.append(part);
    }
    const bool hasCalendar = std::any_of(t.parts.begin(), t.parts.end(), [](const auto& p) {
        return p.kind == TemplatePartKind::Calendar;
    });
    if (!hasCalendar) {
        error = QStringLiteral("no calendar part");
        return false;
    }
    // Page sizes of 1, 2, 3, 4, 6 or 12 months fill a year with whole pages; 5 is refused, as 12 %
    // 5 leaves 2.
    if (12 % t.monthsPerPage() != 0) {
        error = QStringLiteral("the months of a page must divide twelve");
        return false;
    }
    out = t;
    return true;
}

QString UserTemplateFolder()
{
    return QDir(UserTableFolder()).filePath(QStringLiteral("templates"));
}

namespace
{

// The shipped files live in the resources, the user's on disk (regular files only, so a
// FIFO or device in the folder is never opened).
RegularFileRead readTemplateFile(const QString& path)
{
    // The reader refuses files of its limit or more; a file of exactly the limit is allowed.
    if (!path.startsWith(QLatin1Char(':'))) return ReadRegularFile(path, kMaxTemplateBytes + 1);
    // A path starting with a colon names a Qt resource, which only Qt's own file classes can open.
    // The size limit is not applied on this branch.
    RegularFileRead read;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        read.bytes = file.readAll();
        read.status = RegularFileRead::Status::Read;
    }
    return read;
}

// Why the user's templates `folder` cannot be listed, or empty when it can (or is simply not
// there). Looked at with stat alone, so a FIFO is never opened.
QString unusableFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat link {
    };
    // lstat looks at the link itself, so a link with no target gets past this line and is reported
    // below instead of passing for a missing folder.
    if (::lstat(native.constData(), &link) != 0) return QString(); // no folder of templates
    struct stat info {
    };
    if (::stat(native.constData(), &info) != 0) {
        return errno == ELOOP ? QStringLiteral("is a symbolic link that loops")
                              : QStringLiteral("is a symbolic link to nothing");
    }
    if (S_ISDIR(info.st_mode)) {
        // Read permission lists the names in a folder; search permission is needed as well to open
        // the files under them.
        if (::access(native.constData(), R_OK | X_OK) != 0) return QStringLiteral("cannot be read");
        return QString();
    }
    if (S_ISREG(info.st_mode)) return QStringLiteral("is a file, not a folder");
    if (S_ISFIFO(info.st_mode)) return QStringLiteral("is a FIFO, not a folder");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("is a device, not a folder");
    return QStringLiteral("is not a folder");
}

void loadFolder(const QString& folder, TemplateList& list)
{
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : files) {
        // Only the last suffix is cut: "photo.wide.json" is named "photo.wide".
        const QString name = info.completeBaseName();
        const RegularFileRead read = readTemplateFile(info.filePath());
        QString error;
        CalendarTemplate t;
        if (!read.ok())
            error = read.status == RegularFileRead::Status::TooLarge
                        ? QStringLiteral("file too large")
                        : QStringLiteral("cannot be read");
        else if (ParseCalendarTemplate(read.bytes, name, t, error)) {
            // Replacing in place keeps the earlier position, so a user's version of a shipped
            // layout appears where the shipped one stood.
            auto same = std::find_if(list.templates.begin(), list.templates.end(),
                                     [&](const CalendarTemplate& c) { return c.name == name; });
            if (same != list.templates.end())
                *same = t;
            else
                list.templates.append(t);
            continue;
        }
        list.warnings.append(QStringLiteral("%1: %2").arg(info.fileName(), error));
    }
}

} // namespace

TemplateList LoadCalendarTemplates(const QString& userFolder)
{
    registerShippedTemplates();
    TemplateList list;
    loadFolder(QStringLiteral(":/templates"), list);
    const QString folder = userFolder.isEmpty() ? UserTemplateFolder() : userFolder;
    // The folder is examined before it is listed, so an unusable one yields a single warning. A
    // missing one gives an empty reason, and loadFolder then simply finds no files.
    const QString unusable = unusableFolder(folder);
    if (unusable.isEmpty())
        loadFolder(folder, list);
    else
        list.warnings.append(QStringLiteral("folder %1: %2; its templates are not read")
                                 .arg(QDir::toNativeSeparators(folder), unusable));
    return list;
}
