#pragma once

#include <vector>

#include "platform/preload.h"

namespace mirtal {

// The JPEG decoder lives in a module of its own with libjpeg behind it, loaded for
// each picture and let go after, so that the decoder stays out of memory while the
// program runs: it is needed only for the moments its pictures are read.

// Decodes `bytes` into `picture` (its first `rows` rows, all when negative), or with
// no picture only checks the file up to its first scan's data and counts its scans;
// gives 0, or libjpeg's error code when it fails. Uses no Qt, so that start-up may run
// it beside Qt's.
extern "C" int MirtalDecodeJpeg(const std::vector<unsigned char>& bytes, int rows,
                                RawPicture* picture);
using DecodeJpegEntry = decltype(&MirtalDecodeJpeg);
inline constexpr char kDecodeJpegEntry[] = "MirtalDecodeJpeg";

}  // namespace mirtal
