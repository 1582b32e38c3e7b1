#pragma once

#include <QString>

#include <functional>

#include "core/error.h"

class QIODevice;
class QWidget;

namespace mirtal {

// The save dialog: returns the chosen path, empty when cancelled, and sets the chosen
// filter. Tests put a chooser of their own in its place.
using SavePathChooser = std::function<QString(QWidget* parent, const QString& suggestedPath,
                                              const QString& filters, QString* chosenFilter)>;
void SetSavePathChooser(SavePathChooser chooser);

// Asks where to save, under `caption`, through the chooser set or the system's dialog.
QString ChooseSavePath(QWidget* parent, const QString& caption, const QString& suggestedPath,
                       const QString& filters, QString* chosenFilter);

// "Unable to write to <path>", the path made absolute and written as the system writes it
// (backslashes on Windows).
Error WriteRefused(const QString& path);

// Writes the file through a temporary one beside it, renamed over `path` only once `write`
// has put all of it there and said so, so that a refused write leaves no part of a file
// behind; fails with WriteRefused(path).
void SaveFile(const QString& path, const std::function<bool(QIODevice& file)>& write);

}  // namespace mirtal
