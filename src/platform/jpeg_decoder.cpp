#include "platform/jpeg_decoder.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {

// The same bound as the bitmap loader's; libjpeg's own is 65500 pixels a side.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

// A file of several scans (progressive, or one component a scan) can go over the
// whole picture again with each of them, as many times as it likes. Encoders write a
// few (libjpeg's progression 6 or 10, Photoshop's 3 to 5), so a file may have 1000,
// and no more scans than make 2^30 pixels in all: 16 at the pixel bound, which then
// cost about what the decoding of such a picture costs.
constexpr std::int64_t kMaxScans = 1000;
constexpr std::int64_t kMaxScanPixels = std::int64_t{1} << 30;

int ScanLimit(const jpeg_decompress_struct& info) {
  const std::int64_t pixels =
      std::max<std::int64_t>(1, static_cast<std::int64_t>(info.image_width) * info.image_height);
  return static_cast<int>(std::min(kMaxScans, kMaxScanPixels / pixels));
}

struct ScanBound {
  jpeg_progress_mgr base;
  int limit;
};

// libjpeg calls it before each piece of input it takes in, so a scan past the limit
// is refused as soon as its header has been read, before its data is decoded.
void RefuseScansPastTheLimit(j_common_ptr common) {
  auto* info = reinterpret_cast<j_decompress_ptr>(common);
  if (info->input_scan_number > reinterpret_cast<const ScanBound*>(info->progress)->limit)
    ERREXIT(info, JERR_IMAGE_TOO_BIG);
}

// The markers that matter to counting the scans; libjpeg keeps its names to itself.
constexpr unsigned char kFirstFrameMarker = 0xC0;  // SOF0: below it, markers stand alone
constexpr unsigned char kImageStart = 0xD8;        // SOI, after the restart markers
constexpr unsigned char kScanStart = 0xDA;         // SOS

// The scans of a file, counted by their markers without decoding them, from `at`,
// the first scan's data, where the header ends, as libjpeg reads them: bytes up to the
// next marker are coded data or garbage; a stuffed 0xFF 0x00, a restart marker and a
// marker with no segment stand alone; any other marker is followed by its segment,
// which starts with its length. The count ends at the end of the image, or once past
// `limit`.
int CountScans(const unsigned char* at, const unsigned char* end, int limit) {
  int scans = 1;
  while (scans <= limit) {
    at = static_cast<const unsigned char*>(std::memchr(at, 0xFF, static_cast<std::size_t>(end - at)));
    if (!at) break;
    while (at < end && *at == 0xFF) ++at;  // fill bytes
    // A marker and its length, or nothing more that could start a scan.
    if (end - at < 3) break;
    const unsigned char marker = *at++;
    if (marker == JPEG_EOI) break;
    if (marker < kFirstFrameMarker || (marker >= JPEG_RST0 && marker <= kImageStart)) continue;
    if (marker == kScanStart) ++scans;
    const std::ptrdiff_t length = std::max(2, at[0] << 8 | at[1]);
    if (length >= end - at) break;
    at += length;
  }
  return scans;
}

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(manager->jump, 1);
}

void Quiet(j_common_ptr) {}

}  // namespace

// `picture` lives outside this frame, so that the jump back leaves it as it was.
extern "C" __attribute__((visibility("default"))) int MirtalDecodeJpeg(
    const std::vector<unsigned char>& bytes, int rows, mirtal::RawPicture* picture) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.output_message = Quiet;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return errors.base.msg_code;  // libjpeg's codes start at 1
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // A header can claim any size; the picture is refused before anything is made for it.
  if (static_cast<std::int64_t>(info.image_width) * info.image_height > kMaxPixels)
    ERREXIT(&info, JERR_IMAGE_TOO_BIG);
  ScanBound bound{};
  bound.base.progress_monitor = RefuseScansPastTheLimit;
  bound.limit = ScanLimit(info);
  info.progress = &bound.base;
  const bool severalScans = jpeg_has_multiple_scans(&info);
  const unsigned char* const firstScan = info.src->next_input_byte;
  // Decoded straight into a layout that pixmaps take over instead of converting a
  // copy: one byte a pixel for a grey picture, 32 bits for a colour one.
  const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
  if (!grey)
    info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  if (!picture) {
    // The check decodes no scan: jpeg_start_decompress decodes every scan of a file
    // of several unless the picture is asked for scan by scan, and then only sets
    // itself up. Their markers are counted instead.
    info.buffered_image = severalScans;
    jpeg_start_decompress(&info);
    if (severalScans) {
      jpeg_start_output(&info, info.input_scan_number);
      if (CountScans(firstScan, bytes.data() + bytes.size(), bound.limit) > bound.limit)
        ERREXIT(&info, JERR_IMAGE_TOO_BIG);
    }
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return 0;
  }
  jpeg_start_decompress(&info);
  picture->grey = grey;
  picture->width = static_cast<int>(info.output_width);
  picture->height = rows >= 0 ? std::min(rows, static_cast<int>(info.output_height))
                              : static_cast<int>(info.output_height);
  // Image rows start on 32-bit boundaries.
  picture->bytesPerLine =
      static_cast<int>((std::size_t{grey ? 1u : 4u} * info.output_width + 3) / 4 * 4);
  const std::size_t stride = static_cast<std::size_t>(picture->bytesPerLine);
  picture->bits.reset(new (std::nothrow) unsigned char[stride * picture->height]);
  if (!picture->bits) ERREXIT(&info, JERR_OUT_OF_MEMORY);
  while (static_cast<int>(info.output_scanline) < picture->height) {
    JSAMPROW row = picture->bits.get() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  if (picture->height == static_cast<int>(info.output_height)) {
    jpeg_finish_decompress(&info);
  } else {
    jpeg_abort_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  return 0;
}
