#include "platform/jpeg_decoder.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {

// The same bound as the bitmap loader's; libjpeg's own is 65500 pixels a side.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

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
  // Decoded straight into a layout that pixmaps take over instead of converting a
  // copy: one byte a pixel for a grey picture, 32 bits for a colour one.
  const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
  if (!grey)
    info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_start_decompress(&info);
  if (!picture) {
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return 0;
  }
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
