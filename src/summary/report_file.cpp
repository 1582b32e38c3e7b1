#include "summary/report_file.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/save_file.h"
#include "summary/summary_report.h"

namespace mirtal {
namespace {

constexpr int kResolution = 300;       // dots per inch of the PDF's layout
constexpr qreal kFooterHeightMm = 12;  // below the text, above the bottom margin
// Lengths of the text layout are in pixels at 96 dots per inch: about 0.2 mm.
constexpr qreal kBorder = 0.75;

// Millimetres in the PDF's device pixels.
constexpr qreal Mm(qreal mm) { return kResolution * mm / 25.4; }

QTextCharFormat CharFormat(qreal points, bool bold = false) {
  QTextCharFormat format;
  format.setFont(ReportFont(points, bold));
  return format;
}

QTextBlockFormat BlockFormat(qreal topMargin, qreal bottomMargin,
                             Qt::Alignment alignment = Qt::AlignLeft) {
  QTextBlockFormat format;
  format.setTopMargin(topMargin);
  format.setBottomMargin(bottomMargin);
  format.setAlignment(alignment);
  return format;
}

// Writes a paragraph at the cursor; the first one fills the document's empty block.
void Paragraph(QTextCursor& cursor, const QString& text, const QTextCharFormat& chars,
               const QTextBlockFormat& block) {
  if (cursor.position() == 0 && cursor.block().text().isEmpty() && !cursor.currentTable()) {
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(chars);
  } else {
    cursor.insertBlock(block, chars);
  }
  cursor.insertText(text, chars);
}

void Cell(QTextTable* table, int row, int col, const QString& text, const QTextCharFormat& chars,
          Qt::Alignment alignment, bool shaded = false) {
  QTextTableCell cell = table->cellAt(row, col);
  QTextTableCellFormat format = cell.format().toTableCellFormat();
  format.setBorder(kBorder);
  format.setBorderBrush(Qt::black);
  format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  // Only the header is centred upright: a data row may be split between pages.
  if (shaded) {
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    format.setBackground(QColor(235, 235, 235));
  }
  cell.setFormat(format);
  QTextCursor cursor = cell.firstCursorPosition();
  cursor.setBlockFormat(BlockFormat(0, 0, alignment));
  cursor.insertText(text, chars);
}

QTextTableFormat TableFormat(const QList<qreal>& percents) {
  QTextTableFormat format;
  format.setBorder(kBorder);
  format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  format.setBorderBrush(Qt::black);
  format.setBorderCollapse(true);
  format.setCellSpacing(0);
  format.setCellPadding(3);
  format.setHeaderRowCount(1);
  format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  QList<QTextLength> widths;
  for (const qreal p : percents) widths.append(QTextLength(QTextLength::PercentageLength, p));
  format.setColumnWidthConstraints(widths);
  return format;
}

void SummaryTable(QTextCursor& cursor, const SummaryReport& report) {
  const int rows = 1 + kPollutantCount + 1;
  const int cols = static_cast<int>(kReportColumns);
  cursor.insertBlock(BlockFormat(0, 0), CharFormat(9));
  QTextTable* table =
      cursor.insertTable(rows, cols, TableFormat({30, 9, 11, 12.5, 12.5, 12.5, 12.5}));
  const QTextCharFormat plain = CharFormat(9);
  const QTextCharFormat bold = CharFormat(9, true);
  for (int c = 0; c < cols; ++c)
    Cell(table, 0, c, Text(TrimBlanks(report.headers[c])), bold, Qt::AlignHCenter, true);
  for (int r = 0; r < kPollutantCount; ++r)
    for (int c = 0; c < cols; ++c)
      Cell(table, r + 1, c, Text(report.cells[r][c]), plain,
           c == 0 ? Qt::AlignLeft : Qt::AlignRight);
  const int totalRow = rows - 1;
  Cell(table, totalRow, 0, Text(kReportTotalsCaption), bold, Qt::AlignLeft);
  for (int c = 1; c < cols; ++c)
    Cell(table, totalRow, c, Text(report.totals[c].value_or("")), bold, Qt::AlignRight);
  cursor.movePosition(QTextCursor::End);
}

void ConcentrationTable(QTextCursor& cursor, const SummaryReport& report) {
  const int rows = 1 + static_cast<int>(report.concentrations.size());
  cursor.insertBlock(BlockFormat(0, 0), CharFormat(9));
  QTextTable* table = cursor.insertTable(rows, 3, TableFormat({8, 52, 40}));
  const QTextCharFormat plain = CharFormat(9);
  const QTextCharFormat bold = CharFormat(9, true);
  Cell(table, 0, 0, QStringLiteral("№"), bold, Qt::AlignHCenter, true);
  Cell(table, 0, 1, QStringLiteral("Вещество"), bold, Qt::AlignHCenter, true);
  Cell(table, 0, 2, QStringLiteral("Максимальная концентрация"), bold, Qt::AlignHCenter, true);
  for (int r = 1; r < rows; ++r) {
    const ReportConcentration& kon = report.concentrations[static_cast<std::size_t>(r - 1)];
    Cell(table, r, 0, QString::number(kon.pollutant), plain, Qt::AlignHCenter);
    Cell(table, r, 1, Text(kon.name), plain, Qt::AlignLeft);
    Cell(table, r, 2, Text(kon.value), plain, Qt::AlignRight);
  }
  cursor.movePosition(QTextCursor::End);
}

void Compose(QTextDocument& doc, const SummaryReport& report) {
  QTextCursor cursor(&doc);
  Paragraph(cursor, Text(report.title), CharFormat(16, true), BlockFormat(0, 4));
  Paragraph(cursor, QStringLiteral("Дата и время составления: ") + Text(report.generatedAt),
            CharFormat(10), BlockFormat(0, 10));
  std::vector<std::string> missing = report.missingInTable;
  missing.insert(missing.end(), report.missingBeyondTable.begin(), report.missingBeyondTable.end());
  if (!missing.empty()) {
    Paragraph(cursor, QStringLiteral("Недостающие данные"), CharFormat(11, true),
              BlockFormat(4, 4));
    for (const auto& note : missing) {
      QTextBlockFormat item = BlockFormat(0, 2);
      item.setLeftMargin(12);
      item.setTextIndent(-10);
      Paragraph(cursor, QStringLiteral("– ") + Text(note), CharFormat(10), item);
    }
  }
  Paragraph(cursor, QStringLiteral("Сводная таблица"), CharFormat(11, true), BlockFormat(12, 6));
  SummaryTable(cursor, report);
  if (report.hazardSentence) {
    Paragraph(cursor, QStringLiteral("Категория опасности"), CharFormat(11, true),
              BlockFormat(14, 4));
    Paragraph(cursor, Text(*report.hazardSentence), CharFormat(10), BlockFormat(0, 0));
  }
  Paragraph(cursor, QStringLiteral("Максимальные приземные концентрации"), CharFormat(11, true),
            BlockFormat(14, 6));
  if (report.concentrations.empty())
    Paragraph(cursor, QStringLiteral("Не сохранены."), CharFormat(10), BlockFormat(0, 0));
  else ConcentrationTable(cursor, report);
}

void Footer(QPainter& painter, const QRectF& area, int page, int pages) {
  painter.save();
  QPen pen(Qt::black);
  pen.setWidthF(Mm(0.2));
  painter.setPen(pen);
  painter.drawLine(area.topLeft(), area.topRight());
  painter.setFont(ReportFont(8));
  const QRectF text = area.adjusted(0, Mm(1.5), 0, 0);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, Text(kReportProgramName));
  painter.drawText(text, Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("Страница %1 из %2").arg(page).arg(pages));
  painter.restore();
}

}  // namespace

QString PdfReportFilter() { return QStringLiteral("Отчёт PDF (*.pdf)"); }
QString CsvReportFilter() { return QStringLiteral("Таблица CSV (*.csv)"); }
QString ReportFilters() { return PdfReportFilter() + QStringLiteral(";;") + CsvReportFilter(); }

ReportTarget ReportTargetFor(const QString& chosenPath, const QString& chosenFilter) {
  const QString suffix = QFileInfo(chosenPath).suffix().toLower();
  if (suffix == u"pdf") return {chosenPath, ReportFormat::Pdf};
  if (suffix == u"csv") return {chosenPath, ReportFormat::Csv};
  if (chosenFilter == CsvReportFilter())
    return {chosenPath + QStringLiteral(".csv"), ReportFormat::Csv};
  return {chosenPath + QStringLiteral(".pdf"), ReportFormat::Pdf};
}

void WriteReportPdf(const SummaryReport& report, QIODevice* device) {
  QPdfWriter writer(device);
  writer.setResolution(kResolution);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(20, 15, 15, 10), QPageLayout::Millimeter));
  writer.setTitle(Text(report.title));
  writer.setCreator(Text(kReportProgramName));

  const QRectF paint = writer.pageLayout().paintRectPixels(kResolution);
  const qreal footer = Mm(kFooterHeightMm);
  const QSizeF body(paint.width(), paint.height() - footer);

  QTextDocument doc;
  doc.documentLayout()->setPaintDevice(&writer);
  doc.setDefaultFont(ReportFont(10));
  doc.setDocumentMargin(0);
  doc.setPageSize(body);
  Compose(doc, report);

  QPainter painter(&writer);
  const int pages = doc.pageCount();
  for (int page = 0; page < pages; ++page) {
    if (page > 0) writer.newPage();
    painter.save();
    painter.translate(0, -page * body.height());
    doc.drawContents(&painter, QRectF(QPointF(0, page * body.height()), body));
    painter.restore();
    // The footer's rule lies 4 mm below the text area.
    Footer(painter, QRectF(0, body.height() + Mm(4), paint.width(), footer - Mm(4)), page + 1,
           pages);
  }
  painter.end();
}

void SaveReport(const ReportTarget& target, const SummaryReport& report) {
  SaveFile(target.path, [&](QIODevice& file) {
    if (target.format == ReportFormat::Pdf) {
      WriteReportPdf(report, &file);
      return true;
    }
    const std::string bytes = SummaryCsv(report);
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
  });
}

}  // namespace mirtal
