#pragma once

#include <QByteArray>

class QIODevice;

// Whether libjpeg reads a JPEG to its end without a sign of damage. Qt's reader gives back
// a picture for a file cut short or with damaged data (grey where data was missing) and says
// so only in a warning; this asks libjpeg itself, decoding the smallest picture it can (1/8,
// no full-size memory), and judges by its warnings:
//  - damage, refused: the data ends before the picture does, a marker interrupts the
//    entropy-coded data, a restart marker is missing, a Huffman code is bad,
//    a progressive sequence is inconsistent, or more than 1 MiB follows the last row's
//    data without the end-of-image marker (read no further: a header and a gigabyte of
//    zeros costs the rows it declares, not the file);
//  - harmless, accepted: stray bytes before a marker (which libjpeg skips), an unknown
//    Adobe transform or JFIF version, a bad ICC marker.
// A fatal error of libjpeg is damage too.
bool JpegReadsWhole(const QByteArray& data);
// The same for a file or other seekable device, read from its start through a buffer of
// 64 KiB: memory does not grow with the file. The device is left wherever the check ended.
bool JpegReadsWhole(QIODevice& device);
