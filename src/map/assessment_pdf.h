#pragma once

#include <QImage>

#include <filesystem>

#include "map/assessment_report.h"

namespace mirtal {

// The assessment's PDF: A4 portrait, a title page (the object, its address, the organisation,
// the author, the date, the method and the contents), each of the report's tables under its
// title with its header on every page (a table too wide for a portrait page on landscape
// ones), then a map page for each pollutant and group whose maximum reaches the lowest
// isoline level, with the zones and the points. The map is drawn over `plan`, or over the
// isoline picture's backdrop 1.bmp of the working folder when none is given, or over a blank
// of the plan's size. Fails with "Unable to write to <path>." and leaves no file.
void WriteAssessmentPdf(const std::filesystem::path& path, const AssessmentReport& report,
                        const QImage& plan = QImage());

}  // namespace mirtal
