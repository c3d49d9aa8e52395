#pragma once

#include <QByteArray>

class QIODevice;

// Whether libjpeg reads a JPEG to its end without a sign of damage, by the judgement of
// DecodeJpeg (JpegDecoder.h), decoding the smallest picture it can (1/8, no full-size
// memory). A photo drawn from a file is judged in the decode that draws it; this is for a
// file that is to be judged without being drawn.
bool JpegReadsWhole(const QByteArray& data);
// The same for a file or other seekable device, read from its start through a buffer of
// 64 KiB: memory does not grow with the file. The device is left wherever the check ended.
bool JpegReadsWhole(QIODevice& device);
