#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <future>
#include <optional>

namespace mirtal {

// Start-up reads the pictures of its first windows on a worker thread while the
// display connection is being made. A loader asked for a picture that was queued
// here takes the result (or the failure, which it then raises itself); a picture that
// was not queued, or was already taken, is read by the loader as usual.
void Preload(const QString& kind, const QString& path, int rows, std::function<QImage()> read);
std::optional<QImage> TakePreloaded(const QString& kind, const QString& path, int rows);

// Runs every queued read, in order, on one worker thread, and `alongside` on another;
// the returned future is ready once `alongside` has run.
std::future<void> RunPreloads(std::function<void()> alongside);

}  // namespace mirtal
