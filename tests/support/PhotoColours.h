#pragma once

// Colours compared as the photo tests compare them: with what Little CMS makes of a profile,
// within a few steps a channel. Tests that include this link Little CMS.

#include <cstdlib>

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>

#include <lcms2.h>

// `colours` in the space of `icc` taken to sRGB by Little CMS, relative colorimetric (for the
// matrix-and-curve profiles photos carry, perceptual comes to the same); black for each when
// the profile cannot be read.
inline QList<QRgb> LittleCmsSrgb(const QByteArray& icc, const QList<QRgb>& colours)
{
    cmsHPROFILE from = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = from && to ? cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8,
                                                      INTENT_RELATIVE_COLORIMETRIC, 0)
                                 : nullptr;
    QList<QRgb> out;
    for (const QRgb c : colours) {
        const uchar in[3] = {uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c))};
        uchar srgb[3] = {0, 0, 0};
        if (t) cmsDoTransform(t, in, srgb, 1);
        out.append(qRgb(srgb[0], srgb[1], srgb[2]));
    }
    if (t) cmsDeleteTransform(t);
    if (to) cmsCloseProfile(to);
    if (from) cmsCloseProfile(from);
    return out;
}

// Whether each of red, green and blue differs by at most `within`.
inline bool ColoursNear(QRgb a, QRgb b, int within)
{
    return std::abs(qRed(a) - qRed(b)) <= within && std::abs(qGreen(a) - qGreen(b)) <= within &&
           std::abs(qBlue(a) - qBlue(b)) <= within;
}

inline QString RgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}
