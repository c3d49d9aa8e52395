// pelmora-export: writes pages of a Pelmora document as pictures or as one PDF, or lists
// what the document holds, without opening a window. Pages are drawn by the same page
// painter as the window's export (96 pixels per inch unless --dpi says otherwise) and, for
// a PDF, placed on the paper as the window's "PDFで保存" places them.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QStringList>
#include <QUrl>

#include "model/days/Almanac.h"
#include "model/document/DocumentFile.h"
#include "model/files/FileNames.h"
#include "model/owndays/ICalendar.h"
#include "model/owndays/OwnDays.h"
#include "model/document/PartStrings.h"
#include "model/document/PageGeometry.h"
#include "model/files/ProgramData.h"
#include "model/files/ProgramVersion.h"
#include "maker/CalendarMaker.h"
#include "output/DocumentPages.h"
#include "output/cli/DocumentInfo.h"
#include "output/DocumentPdf.h"
#include "output/ExportFormat.h"
#include "output/Exporter.h"
#include "output/ImageExport.h"
#include "output/PageExport.h"
#include "output/PageThumbnail.h"
#include "model/days/HolidayList.h"
#include "render/PartFonts.h"
#include "render/PictureBudget.h"
#include "render/PictureCache.h"

namespace
{

// The process's exit status, with the numbers the usage text promises to scripts. exitUsage covers
// more than bad arguments: an unreadable document, a refused output and an unusable page setup
// return it too.
enum ExitCode {
    exitOk = 0,
    exitEmptyPage = 1,
    exitUsage = 2,
    exitWriteFailed = 3,
    exitPhotoMissing = 4
};

// The whole help text. %CELLS% is the one spot filled in at run time, by withCellNames, so the
// cell option names follow the model's list by themselves. The ranges, option sets and exit codes
// are plain text: whoever changes ExitCode, ruleFor or a check in one of the two parsers has to
// change them here as well.
constexpr const char* kUsageTemplate =
    "Usage:\n"
    "  pelmora-export [--page N | --all] [--dpi N] [--strict] [--tables DIR] DOCUMENT.pmr\n"
    "                 OUTPUT\n"
    "  pelmora-export --info [--tables DIR] DOCUMENT.pmr\n"
    "  pelmora-export --holidays YEAR [--tables DIR]\n"
    "  pelmora-export --almanac YEAR\n"
    "  pelmora-export --days YEAR DOCUMENT.pmr\n"
    "  pelmora-export --thumbnail SIZE [--tables DIR] DOCUMENT.pmr OUTPUT.png\n"
    "  pelmora-export --templates\n"
    "  pelmora-export --new YEAR[/MONTH] --template NAME [--photos DIR] [--paper INDEX]\n"
    "                 [--landscape] [--cells LIST] [--days-from FILE.ics] [--tables DIR]\n"
    "                 [--force] OUTPUT.pmr\n"
    "  pelmora-export --help | --version\n"
    "\n"
    "Writes a page of a Pelmora document as a picture, composed as the program's\n"
    "\"画像で保存\" command composes it (96 pixels per inch).\n"
    "\n"
    "  --page N      the page to write, 1 to 12 (default 1)\n"
    "  --all         every page that holds parts; OUTPUT cal.jpg gives cal-01.jpg,\n"
    "                cal-02.jpg ... numbered by page\n"
    "  --dpi N       draw pictures at N pixels per inch, 96 to 1200 (default 96): the\n"
    "                page's 96-dpi size times N/96, rounded; not with a .pdf OUTPUT\n"
    "  --strict      a photo that is missing or cannot be read is an error (exit 4,\n"
    "                nothing written) instead of being drawn as the placeholder\n"
    "  --tables DIR  folder of the holiday table, which must exist (default:\n"
    "                ~/.config/Pelmora when the table is there, else this program's\n"
    "                folder)\n"
    "  --info        print the page setup and every page's parts as JSON\n"
    "  --holidays Y  print the holidays of year Y (1 to 9999) as the calendars show\n"
    "                them, one \"YYYY-MM-DD<TAB>name\" line per date; faulty table\n"
    "                rows are named on standard error (exit 2), the others still listed\n"
    "  --almanac Y   print the almanac of year Y (1900 to 2100) as the calendars'\n"
    "                cells show it, one line per day: \"YYYY-MM-DD<TAB>旧暦 (M/D, a leap\n"
    "                month as 閏M/D)<TAB>六曜<TAB>二十四節気・雑節<TAB>月相\"\n"
    "  --days Y      print the document's own days (予定と記念日) falling in year Y\n"
    "                (1 to 9999), one \"YYYY-MM-DD<TAB>text<TAB>off\" line per date and\n"
    "                entry (the third field empty unless a day off), by date and then\n"
    "                list order\n"
    "  --thumbnail SIZE  write a PNG of the first page with parts (page 1 when none\n"
    "                has any), its longest side SIZE pixels (1 to 4096), for file\n"
    "                managers' previews\n"
    "  --version     print the program's version\n"
    "  --templates   print the names of the calendar layouts, one a line\n"
    "  --new YEAR[/MONTH]  write a new document of twelve months from MONTH (default 1)\n"
    "                of YEAR (1900 to 2100), as the program's \"ｶﾚﾝﾀﾞｰを作る\" makes it\n"
    "                with its defaults: the layout of --template, the photos of\n"
    "                --photos DIR (JPEG, PNG, BMP, WebP, TIFF, HEIC, HEIF, AVIF) ordered by\n"
    "                the date taken and then by name, paper row INDEX of the paper table\n"
    "                (default 1), the layout's own orientation or --landscape\n"
    "  --cells LIST  with --new: what every calendar's cells show, as the dialog's\n"
    "                cell options (default: none; own-days when --days-from is\n"
    "                given); LIST is a comma-separated subset of:\n"
    "%CELLS%"
    "  --days-from FILE.ics  with --new: the own days (予定と記念日) of an iCalendar\n"
    "                file, read as the program's 読み込み… reads them; repeats the list\n"
    "                cannot hold are expanded over the years of the calendar's months\n"
    "  --force       with --new, replace an existing OUTPUT.pmr; without it an existing\n"
    "                file is kept (exit 2). OUTPUT.pmr may never be one of the photos\n"
    "                the new document uses (exit 2)\n"
    "\n"
    "Each command takes only the options shown with it above; any other option is\n"
    "refused (exit 2).\n"
    "\n"
    "DOCUMENT, OUTPUT and --photos DIR may also be given as file:// URIs (file:///path\n"
    "or file://localhost/path).\n"
    "\n"
    "The format follows OUTPUT's extension: .bmp (any case) gives a 24-bit BMP, .png a\n"
    "PNG, .pdf one PDF, anything else a baseline JPEG at quality 90, as the program's\n"
    "\"画像で保存\" writes them.\n"
    "\n"
    "A .pdf OUTPUT (any case) holds every page with parts, one PDF page each on paper of\n"
    "the page setup's size, or only the page of --page; --all means the same as no\n"
    "option. Texts stay text and photos are kept at no more than 300 dpi.\n"
    "\n"
    "A picture is written to OUTPUT.tmp~ and renamed over OUTPUT only when complete, so\n"
    "a failed export leaves an existing OUTPUT as it was. OUTPUT may not be the document\n"
    "itself or a picture the document uses (where the document reads it). An OUTPUT\n"
    "that is a character device or a FIFO (such as /dev/stdout) is written into, a\n"
    "FIFO only while something reads it; any other special file is refused (exit 3).\n"
    "\n"
    "Exit status: 0 written, 1 the page holds no parts (nothing written), 2 bad\n"
    "arguments, an unreadable document, a page setup that gives no usable page, a --dpi\n"
    "picture beyond the picture limits, margins that leave no room on the PDF's paper,\n"
    "or an OUTPUT that would overwrite the document or its pictures, 3 the file could\n"
    "not be written, 4 with --strict a photo is missing or cannot be read (nothing\n"
    "written).\n";

// The usage with the cell options' names from the model's table, wrapped under --cells.
QByteArray withCellNames(const char* text)
{
    // `line` gathers the current row, indent first, and `names` the finished rows.
    QByteArray names;
    QByteArray line = "                  ";
    const QStringList all = CalendarOptionNames();
    for (int i = 0; i < all.size(); ++i) {
        const QByteArray name = all[i].toLatin1() + (i + 1 < all.size() ? "," : "");
        // A name that would take the row past 78 characters starts a new one. Its comma is counted
        // and stays with it, so no row begins with a comma. The trimmed test keeps a row that
        // holds only the indent from being put out empty when one name is too long by itself.
        if (line.size() + name.size() > 78 && line.trimmed().size() > 0) {
            names += line + '\n';
            line = "                  ";
        }
        line += name;
    }
    // The last row never meets the wrap test again, so it is added here.
    names += line + '\n';
    return QByteArray(text).replace("%CELLS%", names);
}
// kUsage points into this array's buffer, so kUsageText has to be defined first and stay unchanged
// while the program runs.
const QByteArray kUsageText = withCellNames(kUsageTemplate);
const char* const kUsage = kUsageText.constData();

// Messages go out as UTF-8 whatever the locale, and to standard error, so that the listings and
// the JSON on standard output can be read by other programs undisturbed.
void printError(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, utf8.size(), stderr);
    std::fputc('\n', stderr);
}

// What parseArguments found. The command is not stored as such: ruleFor and run tell it from which
// of the year fields, thumbnail or info is set. Zero means not asked for, which works because each
// of these options refuses a value of 0.
struct Options {
    bool help = false;
    bool info = false;
    bool all = false;
    int page = 1;
    // Kept apart from the page number because --page 1 and no --page differ: a PDF without the
    // option asks for all pages.
    bool pageGiven = false;
    int dpi = kMinPageDpi;
    // Tells --dpi 96 from no --dpi at all; a PDF refuses the option even at its default value.
    bool dpiGiven = false;
    bool strict = false;
    int holidayYear = 0; // --holidays
    int almanacYear = 0; // --almanac
    int daysYear = 0;    // --days
    int thumbnail = 0;   // --thumbnail: the longest side
    // What OUTPUT is written as, settled once from its name (the thumbnail: always PNG).
    ExportFormat format = ExportFormat::Jpeg;

    QString tables;
    // The arguments that are no options, in the order typed: the document, then the output.
    QStringList files;
};

// A file named as a file:// URI (file managers' thumbnailers may pass one) as a local path;
// any other argument as it is. "file:///x" and "file://localhost/x" both name the local /x
// (Qt would keep "localhost" as a network share's host).
QString localPath(const QString& argument)
{
    if (!argument.startsWith(u"file://", Qt::CaseInsensitive)) return argument;
    const QUrl url(argument);
    // A URI that QUrl cannot parse is left as typed and is then treated as a plain file name.
    if (!url.isValid() || !url.isLocalFile()) return argument;
    // path() leaves out the host, and FullyDecoded undoes the percent escapes, so a %20 in the URI
    // becomes a space in the file name.
    if (url.host().compare(u"localhost", Qt::CaseInsensitive) == 0)
        return url.path(QUrl::FullyDecoded);
    return url.toLocalFile();
}

// The value after the option at `i` (which moves on to it); false, with the reason in
// `error`, when there is none or the option was `given` already.
bool takeValue(const QStringList& args, int& i, QStringList& given, QString& value, QString& error)
{
    const QString& option = args[i];
    if (i + 1 >= args.size()) {
        error = QStringLiteral("%1 needs a value").arg(option);
        return false;
    }
    // A second value would silently win over the first: say so instead.
    if (given.contains(option)) {
        error = QStringLiteral("%1 given twice").arg(option);
        return false;
    }
    given.append(option);
    // The value is taken whatever it looks like: --page --all reads --all as the page number and
    // fails there. Moving i past it keeps the caller's loop from seeing the value as an argument
    // of its own.
    value = args[++i];
    return true;
}

// The options each command takes; the picture export is the command without a name. A new
// option is added to the commands it serves.
struct OptionRule {
    // Empty for the picture export; parseArguments words its message differently for that.
    QString command;
    QStringList options;
};

// Finds the rule of the command that opt asks for. When several are named, the first in the order
// tested here wins and parseArguments then refuses the other: --info with --almanac 2024 reports
// that --info does not go with --almanac. The rules are static, so the returned pointer stays
// valid.
const OptionRule* ruleFor(const Options& opt)
{
    static const QStringList helpOptions{QStringLiteral("--help"), QStringLiteral("-h")};
    static const OptionRule almanac{QStringLiteral("--almanac"),
                                    helpOptions + QStringList{QStringLiteral("--almanac")}};
    static const OptionRule holidays{
        QStringLiteral("--holidays"),
        helpOptions + QStringList{QStringLiteral("--holidays"), QStringLiteral("--tables")}};
    static const OptionRule days{QStringLiteral("--days"),
                                 helpOptions + QStringList{QStringLiteral("--days")}};
    static const OptionRule info{
        QStringLiteral("--info"),
        helpOptions + QStringList{QStringLiteral("--info"), QStringLiteral("--tables")}};
    static const OptionRule thumbnail{QStringLiteral("--thumbnail"),
                                      helpOptions + QStringList{QStringLiteral("--thumbnail"),
                                                                QStringLiteral("--tables"),
                                                                QStringLiteral("--strict")}};
    static const OptionRule pictures{
        QString(), helpOptions + QStringList{QStringLiteral("--page"), QStringLiteral("--all"),
                                             QStringLiteral("--dpi"), QStringLiteral("--strict"),
                                             QStringLiteral("--tables")}};
    if (opt.almanacYear != 0) return &almanac;
    if (opt.holidayYear != 0) return &holidays;
    if (opt.daysYear != 0) return &days;
    if (opt.thumbnail != 0) return &thumbnail;
    if (opt.info) return &info;
    return &pictures;
}

// False, with the reason in `error`, for arguments that cannot be used.
bool parseArguments(const QStringList& args, Options& opt, QString& error)
{
    bool& pageGiven = opt.pageGiven;
    QStringList given; // options with a value seen so far
    QStringList seen;  // every option, in the order given
    // Starts at 1 to pass over the program name. The loop judges each option by itself; how
    // options combine is checked after it, when all are known, so their order on the command line
    // does not matter.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Values do not reach this test, because takeValue has moved i past them. An option
        // repeated is noted once.
        if ((a.startsWith(u"--") || a == u"-h") && !seen.contains(a)) seen.append(a);
        if (a == u"--help" || a == u"-h") {
            opt.help = true;
        } else if (a == u"--info") {
            opt.info = true;
        } else if (a == u"--all") {
            opt.all = true;
        } else if (a == u"--strict") {
            opt.strict = true;
        } else if (a == u"--page" || a == u"--tables" || a == u"--holidays" || a == u"--dpi" ||
                   a == u"--almanac" || a == u"--thumbnail" || a == u"--days") {
            QString value;
            if (!takeValue(args, i, given, value, error)) return false;
            // --tables keeps its text, while the options below need whole numbers. Each branch
            // ends in continue or a refusal, so what is left after them is --page.
            if (a == u"--tables") {
                opt.tables = value;
                continue;
            }
            // toInt clears ok for text that is no number or does not fit an int, so each check
            // below tests ok before the range.
            bool ok = false;
            if (a == u"--dpi") {
                opt.dpi = value.toInt(&ok);
                if (!ok || opt.dpi < kMinPageDpi || opt.dpi > kMaxPageDpi) {
                    error = QStringLiteral("--dpi takes a resolution from %1 to %2")
                                .arg(kMinPageDpi)
                                .arg(kMaxPageDpi);
                    return false;
                }
                opt.dpiGiven = true;
                continue;
            }
            if (a == u"--thumbnail") {
                opt.thumbnail = value.toInt(&ok);
                if (!ok || opt.thumbnail < kMinThumbnailSide || opt.thumbnail > kMaxThumbnailSide) {
                    error = QStringLiteral("--thumbnail takes a size from %1 to %2 pixels")
                                .arg(kMinThumbnailSide)
                                .arg(kMaxThumbnailSide);
                    return false;
                }
                continue;
            }
            if (a == u"--almanac") {
                opt.almanacYear = value.toInt(&ok);
                if (!ok || opt.almanacYear < kAlmanacFirstYear ||
                    opt.almanacYear > kAlmanacLastYear) {
                    error = QStringLiteral("--almanac takes a year from %1 to %2")
                                .arg(kAlmanacFirstYear)
                                .arg(kAlmanacLastYear);
                    return false;
                }
                continue;
            }
            if (a == u"--days") {
                opt.daysYear = value.toInt(&ok);
                if (!ok || opt.daysYear < 1 || opt.daysYear > 9999) {
                    error = QStringLiteral("--days takes a year from 1 to 9999");
                    return false;
                }
                continue;
            }
            if (a == u"--holidays") {
                opt.holidayYear = value.toInt(&ok);
                if (!ok || opt.holidayYear < 1 || opt.holidayYear > 9999) {
                    error = QStringLiteral("--holidays takes a year from 1 to 9999");
                    return false;
                }
                continue;
            }
            // Pages count from 1 here, as the user types them; exportDocument subtracts 1.
            opt.page = value.toInt(&ok);
            if (!ok || opt.page < 1 || opt.page > kPageCount) {
                error = QStringLiteral("--page takes a page number from 1 to %1").arg(kPageCount);
                return false;
            }
            opt.pageGiven = true;
        } else if (a == u"--template" || a == u"--photos" || a == u"--paper" ||
                   a == u"--landscape" || a == u"--force" || a == u"--cells" ||
                   a == u"--days-from") {
            // main hands a command line with --new to parseNewArguments, so an option of that
            // command that turns up here has no --new beside it.
            error = QStringLiteral("%1 goes only with --new").arg(a);
            return false;
        } else if (a.startsWith(u"--")) {
            error = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else {
            // Apart from -h, only a double dash marks an option. Other text, even with a single
            // dash in front, counts as a file name.
            opt.files.append(localPath(a));
        }
    }
    // Help wins over missing files and options that do not go together, but a bad value or an
    // unknown option has already been refused in the loop.
    if (opt.help) return true;
    // A folder that is not there would silently give the built-in holiday rows.
    if (!opt.tables.isEmpty() && !QFileInfo(opt.tables).isDir()) {
        error = QStringLiteral("--tables %1 is not a folder").arg(opt.tables);
        return false;
    }
    // Each listing takes its own options only: one that belongs to another command would
    // otherwise be ignored without a word.
    const OptionRule* rule = ruleFor(opt);
    // seen keeps the order typed, so the message names the first option that is out of place.
    for (const QString& option : seen) {
        if (rule->options.contains(option)) continue;
        error =
            rule->command.isEmpty()
                ? QStringLiteral("%1 does not go with a document and an output file").arg(option)
                : QStringLiteral("%1 does not go with %2").arg(option, rule->command);
        return false;
    }
    // run answers the almanac and the holidays without reading a document, so a file given with
    // either is refused here instead of being passed over.
    if (opt.almanacYear != 0) {
        if (!opt.files.isEmpty()) {
            error = QStringLiteral("--almanac takes no document");
            return false;
        }
        return true;
    }
    if (opt.holidayYear != 0) {
        if (!opt.files.isEmpty()) {
            error = QStringLiteral("--holidays takes no document");
            return false;
        }
        return true;
    }
    // run reads files[0] for this listing and writes to standard output, so an output file has no
    // use.
    if (opt.daysYear != 0) {
        if (opt.files.size() != 1) {
            error = QStringLiteral("--days takes one document");
            return false;
        }
        return true;
    }
    // The rules above leave only the picture export with these two options, so no other command
    // gets this far with them.
    if (opt.all && pageGiven) {
        error = QStringLiteral("--page and --all exclude each other");
        return false;
    }
    // Everything left reads files[0]. The exports, the thumbnail among them, also use files[1] as
    // the output, so this count is what makes both indexes valid.
    const int wanted = opt.info ? 1 : 2;
    if (opt.files.size() != wanted) {
        error = opt.info ? QStringLiteral("--info needs one document")
                         : QStringLiteral("a document and an output file are needed");
        return false;
    }
    if (opt.info) return true;
    // A thumbnail is PNG whatever its output is called; otherwise the name decides. The --dpi
    // check below and exportDocument both go by this one value.
    opt.format = opt.thumbnail != 0 ? ExportFormat::Png : ExportFormatOf(opt.files[1]);
    if (opt.format == ExportFormat::Pdf && opt.dpiGiven) {
        error = QStringLiteral("--dpi is for pictures; a PDF keeps texts and lines as they are");
        return false;
    }
    return true;
}

// The messages of an export's problems: calendar failures, and photos drawn as the
// placeholder (or, when --strict stopped the run, the photos that stopped it).
void reportProblems(const Options& opt, const ExportResult& result)
{
    // A strict refusal lists its photos in the same way, but no page was drawn, so the wording
    // about the placeholder would be untrue.
    const bool stopped =
        result.status == ExportStatus::Refused && result.refusal == ExportRefusal::PhotoMissing;
    for (const ExportProblem& p : result.problems) {
        // p.page counts from 0. Messages for a thumbnail or a PDF name the kind of output and no
        // page.
        const QString where = opt.thumbnail != 0 ? QStringLiteral("thumbnail")
                              : result.format == ExportFormat::Pdf
                                  ? QStringLiteral("PDF")
                                  : QStringLiteral("page %1").arg(p.page + 1);
        // Undrawn parts are tested first, so they keep their own text even in a stopped run. Where
        // two texts are filled in, they go into one arg call: a photo name that itself contains %1
        // or %2 is then left as it is, which a second call would not ensure.
        if (p.kind == ExportProblem::Kind::UndrawnPart)
            printError(QStringLiteral("%1: %2").arg(where, p.text));
        else if (stopped)
            printError(QStringLiteral("cannot load the picture %1; nothing written (--strict)")
                           .arg(p.text));
        else
            printError(QStringLiteral("warning: %1: cannot load the picture %2; the placeholder "
                                      "is drawn instead")
                           .arg(where, p.text));
    }
}

// Writes the pictures, the PDF or the thumbnail through the one exporter and turns its
// result into messages and an exit code.
ExitCode exportDocument(const Document& doc, const Options& opt, const RenderContext& ctx)
{
    // parseArguments lets a command get here only with exactly two files.
    const QString& output = opt.files[1];
    ExportSettings settings;
    settings.format = opt.format;
    // --page 3 gives the list {2}; --all, or a PDF without --page, gives every page from 0 on.
    // Pages without parts are not filtered out here, and ExportDocument answers NothingToWrite
    // when it finds nothing to export.
    if (opt.all || (opt.format == ExportFormat::Pdf && !opt.pageGiven)) {
        for (int p = 0; p < kPageCount; ++p)
            settings.pages.append(p);
    } else {
        settings.pages = {opt.page - 1};
    }
    // Numbered names follow from --all itself and not from how many pages turn out to hold parts.
    settings.numbered = opt.all;
    // For a PDF or a thumbnail this is still the default, as parseArguments refuses --dpi with
    // both.
    settings.dpi = opt.dpi;
    settings.thumbnail = opt.thumbnail;
    settings.strict = opt.strict;
    // The path goes in exactly as opt.files holds it, because the OntoInput case below compares
    // result.input with that text to tell the document from one of its pictures.
    settings.documentPaths = {opt.files[0]};
    const ExportResult result = ExportDocument(doc, ctx, output, settings);
    // Comes before the switch because a written export can have warnings too. For PhotoMissing
    // these are the only messages, so that case below prints nothing more.
    reportProblems(opt, result);
    switch (result.status) {
    case ExportStatus::Written:
        return exitOk;
    case ExportStatus::NothingToWrite:
        // The wording follows how many pages were asked for; opt.page names the right one only
        // when a single page was.
        printError(settings.pages.size() == 1
                       ? QStringLiteral("page %1 holds no parts; nothing written").arg(opt.page)
                       : QStringLiteral("no page holds parts; nothing written"));
        return exitEmptyPage;
    // The reason picks the message and the exit code, in the second switch.
    case ExportStatus::Refused:
        break;
    case ExportStatus::Failed:
    case ExportStatus::Cancelled: // only --strict stops a run, and that is a refusal
        printError(result.format == ExportFormat::Pdf ? PdfFailureMessage()
                                                      : ExportFailureMessage());
        // The result's own file goes first, because with --all the name concerned is a numbered
        // one and not the output as typed.
        printError(result.file.isEmpty() ? output : result.file);
        return exitWriteFailed;
    }
    switch (result.refusal) {
    case ExportRefusal::PhotoMissing:
        return exitPhotoMissing;
    case ExportRefusal::OntoInput:
        printError(ExportOntoInputMessage());
        printError(result.input == opt.files[0]
                       ? QStringLiteral("%1 is the document itself").arg(result.file)
                       : QStringLiteral("%1 is the picture %2 of the document")
                             .arg(result.file, result.input));
        return exitUsage;
    case ExportRefusal::TooLarge:
        // A page of 0 or more names the one page concerned. Otherwise the size at this resolution
        // is worked out again, so that the message can show it next to the limits.
        if (result.page >= 0) {
            printError(QStringLiteral("page %1 is beyond the picture limits at --dpi %2")
                           .arg(result.page + 1)
                           .arg(opt.dpi));
        } else {
            const QSize size = PageSizeAtDpi(doc.setup, ctx, opt.dpi);
            printError(QStringLiteral("--dpi %1 gives a page of %2 x %3 pixels, beyond the "
                                      "picture limits (%4 pixels a side, %5 pixels in all); "
                                      "choose a lower --dpi")
                           .arg(opt.dpi)
                           .arg(size.width())
                           .arg(size.height())
                           .arg(kMaxPictureSide)
                           .arg(kMaxPicturePixels));
        }
        return exitUsage;
    case ExportRefusal::NoRoom:
        printError(QStringLiteral("the page setup's margins leave no room on the paper; "
                                  "nothing written"));
        return exitUsage;
    case ExportRefusal::NotDrawn:
        printError(QStringLiteral("the thumbnail could not be drawn; nothing written"));
        return exitUsage;
    case ExportRefusal::UnusablePage:
        printError(UnusablePageSetupMessage());
        printError(QStringLiteral("the page setup gives a page of %1 x %2 mm; each side must be "
                                  "above 0 and at most %3 mm")
                       .arg(doc.setup.Width)
                       .arg(doc.setup.Height)
                       .arg(kMaxPageLength));
        return exitUsage;
    case ExportRefusal::None:
        break;
    }
    // ExportRefusal::None ends here too: a refused run must not return 0, even when the result
    // names no reason.
    return exitUsage;
}

// The tables the window would read (the user's folder first), or those of --tables alone.
void setTables(RenderContext& ctx, const Options& opt)
{
    // The two fields belong together. userTables is true only for the default folder; left true
    // with --tables, it would let the user's own folder come before the one that was asked for.
    ctx.tableFolder = opt.tables.isEmpty() ? ProgramDataFolder() : opt.tables;
    ctx.userTables = opt.tables.isEmpty();
}

// Lists the year's holidays through the same table lookup and rules as the calendars.
int printHolidays(const Options& opt)
{
    // Only the table settings of the context are used here, as nothing is drawn.
    RenderContext ctx;
    setTables(ctx, opt);
    HolidayList list(ctx.holidayTablePath());
    // A faulty row is named, and the days of the other rows are listed all the same.
    const auto fault = list.BuildYear(opt.holidayYear);
    if (fault) printError(*fault);
    QByteArray out;
    for (const HolidayDate& d : list.Holidays()) {
        // The numbers are padded with zeros to 4, 2 and 2 digits, so that the lines sort by date
        // as text: year 645, month 3, day 9 gives 0645-03-09.
        out += QStringLiteral("%1-%2-%3\t")
                   .arg(opt.holidayYear, 4, 10, QChar('0'))
                   .arg(d.Month, 2, 10, QChar('0'))
                   .arg(d.Day, 2, 10, QChar('0'))
                   .toUtf8();
        out += d.Name.toUtf8() + '\n';
    }
    std::fwrite(out.constData(), 1, out.size(), stdout);
    // The list has been printed in either case; the exit code is how a script learns that the
    // table had a fault.
    return fault ? exitUsage : exitOk;
}

// Lists the document's own days of the year as the calendars show them.
int printDays(const Document& doc, int year)
{
    // Entries left out, here or by the daily limit below, are reported on standard error and do
    // not change the exit code.
    int skipped = 0;
    const OwnDayList days = DaysOf(doc, &skipped);
    if (skipped > 0)
        printError(
            QStringLiteral("%1 entries of the document's days cannot be used and are left out")
                .arg(skipped));
    int cut = 0;
    int cutDays = 0;
    // cut counts the entries left out and cutDays the days they fall on. The index in each
    // occurrence is a position in `days`, so the loop below has to look it up in this same list.
    const QList<DayOccurrence> occurrences = DayOccurrencesIn(days, year, &cut, &cutDays);
    // %4 stands twice in the text, and the one arg call for it fills both places.
    if (cut > 0)
        printError(QStringLiteral("%1 entries are left out on %2 days of %3 with more than %4 "
                                  "(the first %4 of each day are listed)")
                       .arg(cut)
                       .arg(cutDays)
                       .arg(year)
                       .arg(kMaxDayLines));
    QByteArray out;
    for (const DayOccurrence& o : occurrences) {
        const OwnDay& d = days[o.index];
        // The second tab is written even when the day is not off, so the third field is present
        // but empty: a text Trip on 3 May 2025 gives 2025-05-03, Trip and nothing after the last
        // tab.
        out += o.date.toString(Qt::ISODate).toUtf8() + '\t' + d.text.toUtf8() + '\t' +
               (d.off ? QByteArrayLiteral("off") : QByteArray()) + '\n';
    }
    std::fwrite(out.constData(), 1, out.size(), stdout);
    return exitOk;
}

// Carries out the command that parseArguments accepted and returns its exit code. The order
// matters: --holidays and --almanac come without a document, so they must be answered before
// files[0] is touched. --days and --info need the document but no render context, and return
// before one is set up.
int run(const Options& opt)
{
    if (opt.holidayYear != 0) return printHolidays(opt);
    if (opt.almanacYear != 0) {
        const QByteArray out = AlmanacListing(opt.almanacYear).toUtf8();
        std::fwrite(out.constData(), 1, out.size(), stdout);
        return exitOk;
    }

    const DecodedDocument decoded = ReadDocumentFile(opt.files[0]);
    if (!decoded.doc) {
        printError(DocumentReadMessage());
        printError(decoded.error);
        return exitUsage;
    }
    // Refers into `decoded`, which therefore has to live until the command is done.
    const Document& doc = *decoded.doc;
    // The document opened from its fixed part; what of its extras it lost is said once.
    if (!decoded.warnings.isEmpty()) printError(DocumentWarningMessage(decoded.warnings));

    if (opt.daysYear != 0) return printDays(doc, opt.daysYear);
    if (opt.info) {
        const QByteArray json = QJsonDocument(DocumentInfo(doc)).toJson(QJsonDocument::Indented);
        std::fwrite(json.constData(), 1, json.size(), stdout);
        return exitOk;
    }

    RenderContext ctx;
    // The context stays at 96 whatever --dpi says; the resolution asked for travels separately, in
    // settings.dpi.
    ctx.dpiX = ctx.dpiY = 96.0;
    setTables(ctx, opt);
    // Photos whose stored path is gone are looked for in this folder. Made absolute, it is also
    // right for a document named without a folder: cal.pmr gives the current directory.
    ctx.documentFolder = QFileInfo(opt.files[0]).absolutePath();

    return exportDocument(doc, opt, ctx);
}

} // namespace

// What parseNewArguments found for --new. The defaults are the ones the usage text promises:
// January, paper row 1 and the layout's own orientation.
struct NewOptions {
    // Unset differs from a list that leaves own-days out: only when --cells is missing may
    // writeNewCalendar switch the own days on by itself.
    std::optional<CalendarOptions> cells; // --cells
    QString daysFrom;                     // --days-from
    int year = 0;
    int month = 1;
    QString layout;
    QString photos;
    // Set by the option itself, so that the folder check does not depend on the text of its value.
    bool photosGiven = false;
    int paper = 1;
    bool landscape = false;
    bool force = false; // replace an existing OUTPUT
    QString tables;
    QString output;
};

// Does for --new what parseArguments does for the other commands, and shares takeValue with it,
// including the refusal of a second value. Any other option is refused, --help among them. On
// false the reason is in error and opt may be partly filled, so the caller must not go on with it.
bool parseNewArguments(const QStringList& args, NewOptions& opt, QString& error)
{
    QStringList given;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--landscape") {
            opt.landscape = true;
            continue;
        }
        if (a == u"--cells" || a == u"--days-from") {
            QString value;
            if (!takeValue(args, i, given, value, error)) return false;
            if (a == u"--days-from") {
                opt.daysFrom = localPath(value);
                continue;
            }
            QString unknown;
            // Gives no value when the list holds an unknown name and puts that name into
            // `unknown`; the message shows it beside all the known ones.
            opt.cells = CalendarOptionsNamed(value, &unknown);
            if (!opt.cells) {
                error = QStringLiteral("--cells: unknown cell option \"%1\" (known: %2)")
                            .arg(unknown, CalendarOptionNames().join(u','));
                return false;
            }
            continue;
        }
        if (a == u"--force") {
            opt.force = true;
            continue;
        }
        if (a == u"--new" || a == u"--template" || a == u"--photos" || a == u"--paper" ||
            a == u"--tables") {
            QString value;
            if (!takeValue(args, i, given, value, error)) return false;
            // Both start as true, so that a month not given passes its check and opt.month keeps
            // its default of 1.
            bool ok = true, monthOk = true;
            if (a == u"--new") {
                // 2025/4 gives year 2025 and month 4, and 2025 alone keeps month 1. 2025/ has an
                // empty second part, which is no number and fails the month check, while 2025/4/1
                // has three parts and is refused at once.
                const QStringList parts = value.split(u'/');
                if (parts.size() > 2) {
                    error = QStringLiteral("--new takes YEAR or YEAR/MONTH, not %1").arg(value);
                    return false;
                }
                opt.year = parts.value(0).toInt(&ok);
                if (parts.size() == 2) opt.month = parts[1].toInt(&monthOk);
                if (!ok || opt.year < kFirstCalendarYear || opt.year > kLastCalendarYear) {
                    error = QStringLiteral("--new takes a year from %1 to %2")
                                .arg(kFirstCalendarYear)
                                .arg(kLastCalendarYear);
                    return false;
                }
                if (!monthOk || opt.month < 1 || opt.month > 12) {
                    error = QStringLiteral("--new takes a month from 1 to 12");
                    return false;
                }
            } else if (a == u"--template") {
                opt.layout = value;
            } else if (a == u"--photos") {
                opt.photos = localPath(value);
                opt.photosGiven = true;
            } else if (a == u"--paper") {
                // Checked only for being a number. Whether the table has such a row is known once
                // writeNewCalendar has loaded it.
                opt.paper = value.toInt(&ok);
                if (!ok) {
                    error = QStringLiteral("--paper takes a row of the paper table");
                    return false;
                }
            } else {
                opt.tables = value;
            }
            continue;
        }
        if (a.startsWith(u"--") || a == u"-h") {
            error = QStringLiteral("%1 does not go with --new").arg(a);
            return false;
        }
        // An output already stored means that this is a second file name.
        if (!opt.output.isEmpty()) {
            error = QStringLiteral("--new writes one document");
            return false;
        }
        opt.output = localPath(a);
    }
    // What is required is checked after the loop, since the options and the output may come in any
    // order.
    if (opt.layout.isEmpty()) {
        error = QStringLiteral("--new needs --template NAME (see --templates)");
        return false;
    }
    if (opt.output.isEmpty()) {
        error = QStringLiteral("--new needs an OUTPUT.pmr");
        return false;
    }
    if (opt.photosGiven && !QFileInfo(opt.photos).isDir()) {
        error = QStringLiteral("--photos %1 is not a folder").arg(opt.photos);
        return false;
    }
    if (!opt.tables.isEmpty() && !QFileInfo(opt.tables).isDir()) {
        error = QStringLiteral("--tables %1 is not a folder").arg(opt.tables);
        return false;
    }
    return true;
}

void printWarnings(const QStringList& warnings)
{
    // Warnings stop neither caller: both go on with the templates that were loaded.
    for (const QString& w : warnings)
        printError(QStringLiteral("warning: template %1").arg(w));
}

int listTemplates()
{
    const TemplateList list = LoadCalendarTemplates();
    printWarnings(list.warnings);
    QByteArray out;
    // The names are printed just as --template needs them, since writeNewCalendar compares the
    // whole text. Warnings went to standard error, so this output holds names alone.
    for (const CalendarTemplate& t : list.templates)
        out += t.name.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, out.size(), stdout);
    return exitOk;
}

// The own days of --days-from, read as the window's 読み込み… reads them; repeats that the
// list cannot hold are expanded over the years of the calendar's twelve months. False, with
// the reason on standard error, when the file cannot be used.
bool readOwnDays(const NewOptions& opt, OwnDayList& days)
{
    // The last month is eleven after the first. With months counted from 0 the division gives the
    // years passed: month 1 gives 11 / 12 = 0, the same year; month 2 gives 12 / 12 = 1 and month
    // 12 gives 22 / 12 = 1, both the next year.
    const int lastYear = opt.year + (opt.month - 1 + 11) / 12;
    // There is nobody to ask on a command line, so the callback ignores its argument and answers
    // with the calendar's years. For --new 2025/4 that is 2025 to 2026.
    const ICalImport imported = ImportICalendarFile(opt.daysFrom, [&](int) {
        return std::optional<YearRange>(YearRange{opt.year, lastYear});
    });
    if (!imported.ok()) {
        // simplified() turns line breaks in the reason into single spaces, which keeps the message
        // on one line.
        printError(QStringLiteral("pelmora-export: --days-from %1: %2")
                       .arg(opt.daysFrom, imported.error.simplified()));
        return false;
    }
    // Shortened texts are still used, so this is a warning and not a failure. `days` is assigned
    // only after the import succeeded; on false the caller's list is unchanged.
    if (imported.shortened > 0)
        printError(QStringLiteral("warning: --days-from: %1 texts shortened to %2 characters")
                       .arg(imported.shortened)
                       .arg(kMaxDayText));
    days = imported.days;
    return true;
}

// Writes the document the calendar dialog makes with its defaults.
int writeNewCalendar(const NewOptions& opt)
{
    // Each refusal below returns before WriteDocumentFile is called, so none of them touches an
    // existing output. New checks belong before that call too.
    const TemplateList list = LoadCalendarTemplates();
    printWarnings(list.warnings);
    // The name has to match exactly, case included. `layout` is an iterator into list.templates,
    // so `list` must stay alive and unchanged as long as it is used.
    const auto layout =
        std::find_if(list.templates.begin(), list.templates.end(),
                     [&](const CalendarTemplate& t) { return t.name == opt.layout; });
    if (layout == list.templates.end()) {
        printError(QStringLiteral("pelmora-export: no template named %1 (see --templates)")
                       .arg(opt.layout));
        return exitUsage;
    }
    CalendarPlan plan;
    plan.year = opt.year;
    plan.firstMonth = opt.month;
    plan.layout = *layout;
    // The same choice of folder as in setTables, made by hand because the paper table is needed
    // before there is a context. The context below gets the same folder, so that all tables are
    // looked up alike.
    const QString folder = opt.tables.isEmpty() ? ProgramDataFolder() : opt.tables;
    const PaperTable table(LoadPaperRows(folder));
    // --landscape can turn an upright layout, but no option turns a landscape layout upright. The
    // call also fills plan.setup, so it has to come before the calendar is made.
    if (!PaperSetup(table, opt.paper, opt.landscape || layout->landscape, plan.setup)) {
        printError(QStringLiteral("pelmora-export: --paper %1 is no paper of the paper table")
                       .arg(opt.paper));
        return exitUsage;
    }
    if (opt.photosGiven) {
        QStringList unusable;
        // Files that cannot be named in a document come back in `unusable`; they are reported one
        // by one and the calendar is made from the rest.
        plan.photos = OrderPhotosByDate(PhotosInFolder(opt.photos, &unusable));
        for (const QString& name : unusable)
            printError(QStringLiteral("warning: photo %1 is left out: its name is not UTF-8, "
                                      "so the document cannot name it; rename the file")
                           .arg(name));
    }
    OwnDayList days;
    if (!opt.daysFrom.isEmpty() && !readOwnDays(opt, days)) return exitUsage;
    // Own days read are shown, as the calendar dialog ticks 予定 for a document that has them.
    plan.cellOptions = opt.cells.value_or(CalendarOptions{});
    // A --cells list has the last word: with --days-from and a list without own-days, the days are
    // stored in the document but the cells are not set to show them.
    if (!opt.cells && !days.isEmpty()) plan.cellOptions.ownDays = true;
    RenderContext ctx;
    ctx.dpiX = ctx.dpiY = 96.0;
    ctx.tableFolder = folder;
    ctx.userTables = opt.tables.isEmpty();
    // The plan does not carry the days themselves, so SetDays adds them to the finished document,
    // which must happen before it is encoded.
    Document doc = MakeCalendarDocument(plan, ctx);
    if (!days.isEmpty()) SetDays(doc, days);
    // The new document reads its photos; writing it over one of them would lose the photo.
    const QString photo = OverwrittenInput(
        opt.output, DocumentInputFiles(doc, {}, QFileInfo(opt.output).absolutePath()));
    // --force has no say here: it allows replacing an older document, but not a photo that the new
    // one uses.
    if (!photo.isEmpty()) {
        printError(QStringLiteral("pelmora-export: %1 is the photo %2 of the new document; "
                                  "nothing written")
                       .arg(opt.output, photo));
        return exitUsage;
    }
    // A dangling symlink counts too: writing would create the file it points at.
    const QFileInfo existing(opt.output);
    if (!opt.force && (existing.exists() || existing.isSymLink())) {
        printError(QStringLiteral("pelmora-export: %1 already exists; nothing written (--force "
                                  "replaces it)")
                       .arg(opt.output));
        return exitUsage;
    }
    if (!WriteDocumentFile(opt.output, EncodeDocument(doc))) {
        printError(DocumentWriteMessage());
        printError(opt.output);
        return exitWriteFailed;
    }
    return exitOk;
}

// Picks the command. --version is answered from the raw arguments, while the rest waits for the
// application object. --templates and --new are looked for before parseArguments runs, because
// that function knows neither of them and would call them unknown options.
int main(int argc, char** argv)
{
    // Found in the raw arguments because QGuiApplication reads QT_QPA_PLATFORM while it is being
    // built, so the variable must be set before. A thumbnail run replaces even a value that is
    // already there; the other commands keep it.
    bool thumbnail = false;
    for (int i = 1; i < argc; ++i) {
        // Answered before the application object, which fonts need, is made.
        if (std::strcmp(argv[i], "--version") == 0) {
            const QByteArray line = VersionLine(QStringLiteral("pelmora-export")).toUtf8();
            std::printf("%s\n", line.constData());
            return exitOk;
        }
        thumbnail = thumbnail || std::strcmp(argv[i], "--thumbnail") == 0;
    }
    // Fonts need a GUI application; no window is ever shown. File managers run thumbnails
    // with their session's platform, often in a sandbox without its display.
    if (thumbnail || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Done before any command runs, so that the substitutes are in place when texts are first
    // measured or drawn.
    RegisterFontSubstitutions();

    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--templates"))) {
        // Two entries are the program name and --templates itself.
        if (args.size() == 2) return listTemplates();
        printError(QStringLiteral("pelmora-export: --templates takes no other argument"));
        return exitUsage;
    }
    if (args.contains(QStringLiteral("--new"))) {
        NewOptions opt;
        QString error;
        if (!parseNewArguments(args, opt, error)) {
            printError(QStringLiteral("pelmora-export: %1; see pelmora-export --help").arg(error));
            return exitUsage;
        }
        return writeNewCalendar(opt);
    }

    Options opt;
    QString error;
    if (!parseArguments(QCoreApplication::arguments(), opt, error)) {
        // One line that a script's log shows whole; the usage is one option away.
        printError(QStringLiteral("pelmora-export: %1; see pelmora-export --help").arg(error));
        return exitUsage;
    }
    // Help that was asked for goes to standard output with exit code 0, so it can be piped into a
    // pager.
    if (opt.help) {
        std::fputs(kUsage, stdout);
        return exitOk;
    }
    return run(opt);
}
