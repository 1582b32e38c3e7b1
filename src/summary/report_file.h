#pragma once

#include <QString>

class QIODevice;

namespace mirtal {

struct SummaryReport;

enum class ReportFormat { Pdf, Csv };

// The save dialog's filters, the PDF one first.
QString ReportFilters();
QString PdfReportFilter();
QString CsvReportFilter();

// The file a chosen path means: a name ending in ".pdf" or ".csv" keeps its
// type whatever the filter; any other name takes the filter's type and suffix.
struct ReportTarget {
  QString path;
  ReportFormat format;
};
ReportTarget ReportTargetFor(const QString& chosenPath, const QString& chosenFilter);

// Lays the report out on A4 portrait pages and writes it to the device as PDF.
void WriteReportPdf(const SummaryReport& report, QIODevice* device);

// Writes the report through the save seam (platform/save_file.h): a refused write
// leaves no part of a file behind and fails with "Unable to write to <path>".
void SaveReport(const ReportTarget& target, const SummaryReport& report);

}  // namespace mirtal
