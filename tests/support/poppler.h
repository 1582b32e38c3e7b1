#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Poppler's tools (pdftotext, pdfinfo) read a written PDF back. They are Linux
// programs, whose output a Windows test under Wine does not get back: there a
// written PDF is not read again.
#ifdef _WIN32
#define QSKIP_WITHOUT_POPPLER() QSKIP("the PDF is read back with poppler's tools")
#else
#define QSKIP_WITHOUT_POPPLER()
#endif

namespace mirtal::test {

// What a tool writes to its standard output; nothing when it fails.
inline QString ToolOutput(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// pdfinfo's account of a PDF.
inline QString PdfInfo(const QString& path) {
  return ToolOutput(QStringLiteral(MIRTAL_PDFINFO), {path});
}

// The text of a PDF in reading order.
inline QString PdfText(const QString& path) {
  return ToolOutput(QStringLiteral(MIRTAL_PDFTOTEXT), {path, QStringLiteral("-")});
}

// The text of a PDF page by page, as pdftotext lays it out.
inline QStringList PdfPages(const QString& path) {
  QStringList pages = ToolOutput(QStringLiteral(MIRTAL_PDFTOTEXT),
                                 {QStringLiteral("-layout"), path, QStringLiteral("-")})
                          .split(u'\f');
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

}  // namespace mirtal::test
