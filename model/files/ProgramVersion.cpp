/*
 * Gives the build's version text and formats it for the about dialog and the version line.
 */
#include "model/files/ProgramVersion.h"

#include <QStringList>

#ifndef PELMORA_VERSION
#error "the build defines PELMORA_VERSION from the project's version"
#endif

QString ProgramVersion()
{
    return QStringLiteral(PELMORA_VERSION);
}

QString VersionCaption(const QString& version)
{
    const QString caption = QStringLiteral("Version ");
    const QStringList parts = version.split(u'.');
    QList<int> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        // toInt also fails on an empty part and on numbers beyond int, so "1..2" is shown as it
        // is.
        const int n = part.toInt(&ok, 10);
        // Signs and spaces are not part of a version number.
        if (!ok || n < 0 || part.isEmpty() || !part.at(0).isDigit()) return caption + version;
        numbers.append(n);
    }
    if (numbers.size() < 2 || numbers.size() > 4) return caption + version;
    // Zero patch and tweak levels are not shown: 1.0.0 is "Version 1.00".
    while (numbers.size() > 2 && numbers.last() == 0)
        numbers.removeLast();
    // Two digits are a minimum: 5 becomes "05", 123 stays "123".
    QString text = QStringLiteral("%1.%2").arg(numbers[0]).arg(numbers[1], 2, 10, QChar(u'0'));
    for (qsizetype i = 2; i < numbers.size(); ++i)
        text += QStringLiteral(".%1").arg(numbers[i]);
    return caption + text;
}

QString VersionLine(const QString& programName)
{
    return programName + u' ' + ProgramVersion();
}
