#include "summary/summary_window.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>

#include "core/numbers.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/save_file.h"
#include "store/ini_file.h"
#include "summary/report_file.h"
#include "summary/summary_report.h"
#include "summary/summary_table.h"

mirtal::OnDemand<TForm11> Form11;

namespace {

QFont MaroonFont() { return mirtal::VclPixelFont(QStringLiteral("MS Sans Serif"), 13, true); }

QLineEdit* TotalBox(QWidget* parent, const QString& name, int left) {
  QLineEdit* edit = mirtal::NewEdit(parent, name, QString(), {left, 280, 90, 24});
  edit->setFont(MaroonFont());
  mirtal::SetColour(edit, QPalette::Text, mirtal::kMaroon);
  return edit;
}

// "Выход" and "Отчёт…", bold in one row.
QPushButton* BoldButton(QWidget* parent, const QString& name, const QString& caption, int left) {
  QPushButton* button = mirtal::NewButton(parent, name, caption, {left, 344, 131, 25});
  button->setFont(mirtal::VclFont(QStringLiteral("MS Sans Serif"), 8, true));
  return button;
}

// The folder of the last report in this run, the user's documents at first.
QString& ReportFolder() {
  static QString folder = [] {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
  }();
  return folder;
}

}  // namespace

TForm11::TForm11(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form11"));
  setWindowTitle(QStringLiteral("Итоговая таблица"));
  SetBorder(mirtal::Border::Tool);
  SetClientSize(735, 382);
  SetCentredOnFirstShow(true);

  const mirtal::Table table =
      mirtal::NewTable(this, {2, 8, 729, 321}, {5, 11, 717, 246}, 100, 7, 9);
  GroupBox1 = table.frame;
  StringGrid1 = table.grid;

  Label1 = mirtal::NewLabel(GroupBox1, QStringLiteral("Label1"), QStringLiteral("Итого:"),
                            QRect(56, 280, 49, 16));
  Label1->setFont(MaroonFont());
  mirtal::SetColour(Label1, QPalette::WindowText, mirtal::kMaroon);

  Edit1 = TotalBox(GroupBox1, QStringLiteral("Edit1"), 313);
  Edit2 = TotalBox(GroupBox1, QStringLiteral("Edit2"), 416);
  Edit3 = TotalBox(GroupBox1, QStringLiteral("Edit3"), 516);
  Edit4 = TotalBox(GroupBox1, QStringLiteral("Edit4"), 616);

  Button1 = BoldButton(this, QStringLiteral("Button1"), QStringLiteral("Выход"), 592);
  // Left of "Выход", in its row and style.
  Button2 = BoldButton(this, QStringLiteral("Button2"), QStringLiteral("Отчёт…"), 445);
  setTabOrder(Button2, Button1);

  mirtal::ConnectHandler(Button1, &QPushButton::clicked, this, &TForm11::Button1Click);
  mirtal::ConnectHandler(Button2, &QPushButton::clicked, this, &TForm11::Button2Click);
}

void TForm11::FormShow() {
  const auto& columns = mirtal::kSummaryColumns;
  std::array<mirtal::StoredTotal, columns.size()> totals{};
  for (std::size_t c = 0; c < columns.size(); ++c)
    StringGrid1->SetCell(static_cast<int>(c), 0, mirtal::Text(columns[c].header));

  const char sep = mirtal::DecimalSeparator();
  const mirtal::SummaryCells cells =
      mirtal::ReadSummaryCells(mirtal::IniFile(mirtal::ResultsStorePath()));
  for (int i = 1; i <= mirtal::kPollutantCount; ++i) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const int col = static_cast<int>(c);
      StringGrid1->SetCell(col, i, mirtal::Text(cells[static_cast<std::size_t>(i - 1)][c]));
      // The figure summed is the cell's text, read back from the grid.
      if (columns[c].summed) totals[c].Add(mirtal::Utf8(StringGrid1->Cell(col, i)), sep);
    }
  }
  Edit1->setText(mirtal::Text(mirtal::NumberText(totals[3].Value(), sep)));
  Edit2->setText(mirtal::Text(mirtal::NumberText(totals[4].Value(), sep)));
  Edit3->setText(mirtal::Text(mirtal::NumberText(totals[5].Value(), sep)));
  Edit4->setText(mirtal::Text(mirtal::NumberText(totals[6].Value(), sep)));
}

void TForm11::Button1Click() { close(); }

// Writes the report of what the store holds now, as PDF or CSV.
void TForm11::Button2Click() {
  const QDateTime now = QDateTime::currentDateTime();
  const QString suggested = QDir(ReportFolder())
                                .filePath(QStringLiteral("Итоговая таблица %1.pdf")
                                              .arg(now.toString(QStringLiteral("yyyy-MM-dd"))));
  QString filter = mirtal::PdfReportFilter();
  const QString chosen = mirtal::ChooseSavePath(this, QStringLiteral("Сохранить отчёт"), suggested,
                                                mirtal::ReportFilters(), &filter);
  if (chosen.isEmpty()) return;
  const mirtal::ReportTarget target = mirtal::ReportTargetFor(chosen, filter);
  const mirtal::IniFile store(mirtal::ResultsStorePath());
  const mirtal::SummaryReport report =
      mirtal::BuildSummaryReport(store, mirtal::DecimalSeparator(),
                                 mirtal::Utf8(now.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
  mirtal::SaveReport(target, report);
  ReportFolder() = QFileInfo(target.path).absolutePath();
}
