#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirtal {

// Decoded pixels held apart from Qt, top row first, each row starting `bytesPerLine`
// after the one before: one byte a pixel when grey, otherwise 32-bit pixels in the
// layout of an opaque pixmap (0xffRRGGBB in native byte order).
struct RawPicture {
  int width = 0;
  int height = 0;
  int bytesPerLine = 0;
  bool grey = false;
  std::unique_ptr<unsigned char[]> bits;
  // A picture only checked so far has no pixels yet, only the bytes of its file.
  std::vector<unsigned char> file;
};

// Start-up reads the pictures of its first windows on a worker thread while the
// display connection is being made. A loader asked for a picture that was queued
// here takes the result (or the failure, which it then raises itself); a picture that
// was not queued, or was already taken, is read by the loader as usual.
//
// The reads and RunPreloads' `first` and `last` run beside QApplication's construction,
// so they must touch no Qt object and no Qt global state: the first thread that
// creates a QObject becomes Qt's main thread. This file and what it runs use the C++
// library, stdio, libjpeg and fontconfig only; the pictures become Qt images on the
// taker's thread.
void Preload(const std::string& kind, const std::string& path, int rows,
             std::function<RawPicture()> read);
std::optional<RawPicture> TakePreloaded(const std::string& kind, const std::string& path, int rows);

// Runs `first`, then every queued read in order, then `last`, on one worker thread;
// the returned future is ready once `first` has run.
std::future<void> RunPreloads(std::function<void()> first, std::function<void()> last = {});

}  // namespace mirtal
