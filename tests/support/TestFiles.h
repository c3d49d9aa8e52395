#pragma once

// Files tests write for the program to read.

#include <cstdio>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

// Writes `bytes` to `path`, making its folder first; a failure fails the test.
inline void WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Writes `bytes` to the file at the native path `name` in `folder`: a name of any bytes,
// such as one that is not UTF-8 and so no QString can give.
inline void WriteTestFileNamedInBytes(const QString& folder, const QByteArray& name,
                                      const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(folder));
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    FILE* file = std::fopen(path.constData(), "wb");
    QVERIFY(file);
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
    std::fclose(file);
    QCOMPARE(qsizetype(written), bytes.size());
}
