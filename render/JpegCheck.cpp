#include "render/JpegCheck.h"

#include <QBuffer>
#include <QIODevice>

#include "render/JpegDecoder.h"

bool JpegReadsWhole(const QByteArray& data)
{
    if (data.size() < 4) return false;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return JpegReadsWhole(buffer);
}

bool JpegReadsWhole(QIODevice& device)
{
    if (!device.isReadable() || !device.seek(0)) return false;
    // The smallest picture libjpeg makes: the judgement is the same at every scale.
    const JpegDecoded decoded = DecodeJpeg(device, [](const JpegHeader&) {
        return JpegPlan{QSize(1, 1), QRect()};
    });
    return !decoded.image.isNull();
}
