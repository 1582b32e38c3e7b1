#include "summary/summary_window.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>

#include "platform/errors.h"
#include "platform/fonts.h"
#include "store/ini_file.h"
#include "store/numbers.h"
#include "summary/report_file.h"
#include "summary/summary_report.h"
#include "summary/summary_table.h"

mirtal::OnDemand<TForm11> Form11;

namespace {

const QColor kMaroon(128, 0, 0);

QLineEdit* TotalBox(QWidget* parent, const char* name, int left) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, 280, 90, 24);
  edit->setFont(mirtal::VclPixelFont(QStringLiteral("MS Sans Serif"), 13, true));
  mirtal::SetColour(edit, QPalette::Text, kMaroon);
  return edit;
}

ReportPathChooser& Chooser() {
  static ReportPathChooser chooser;
  return chooser;
}

QString AskReportPath(QWidget* parent, const QString& suggested, QString* chosenFilter) {
  const QString filters = mirtal::ReportFilters();
  if (Chooser()) return Chooser()(parent, suggested, filters, chosenFilter);
  return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить отчёт"), suggested, filters,
                                      chosenFilter);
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

void SetReportPathChooser(ReportPathChooser chooser) { Chooser() = std::move(chooser); }

TForm11::TForm11(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form11"));
  setWindowTitle(QStringLiteral("Итоговая таблица"));
  SetBorder(mirtal::Border::Tool);
  SetClientSize(735, 382);
  SetCentredOnFirstShow(true);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(2, 8, 729, 321);

  StringGrid1 = new mirtal::TStringGrid(GroupBox1);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setGeometry(5, 11, 717, 246);
  mirtal::SetColour(StringGrid1, QPalette::Base, QColor(255, 251, 240));
  StringGrid1->SetDefaultColWidth(100);
  StringGrid1->SetColCount(7);
  StringGrid1->SetRowCount(9);

  Label1 = new QLabel(QStringLiteral("Итого:"), GroupBox1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(56, 280, 49, 16);
  Label1->setFont(mirtal::VclPixelFont(QStringLiteral("MS Sans Serif"), 13, true));
  mirtal::SetColour(Label1, QPalette::WindowText, kMaroon);

  Edit1 = TotalBox(GroupBox1, "Edit1", 313);
  Edit2 = TotalBox(GroupBox1, "Edit2", 416);
  Edit3 = TotalBox(GroupBox1, "Edit3", 516);
  Edit4 = TotalBox(GroupBox1, "Edit4", 616);

  Button1 = new QPushButton(QStringLiteral("Выход"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(592, 344, 131, 25);
  Button1->setFont(mirtal::VclFont(QStringLiteral("MS Sans Serif"), 8, true));

  // Left of "Выход", in its row and style.
  Button2 = new QPushButton(QStringLiteral("Отчёт…"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(445, 344, 131, 25);
  Button2->setFont(mirtal::VclFont(QStringLiteral("MS Sans Serif"), 8, true));
  setTabOrder(Button2, Button1);

  mirtal::ConnectHandler(Button1, &QPushButton::clicked, this, &TForm11::Button1Click);
  mirtal::ConnectHandler(Button2, &QPushButton::clicked, this, &TForm11::Button2Click);
}

void TForm11::FormShow() {
  const auto& columns = mirtal::kSummaryColumns;
  std::array<mirtal::StoredTotal, columns.size()> totals{};
  for (std::size_t c = 0; c < columns.size(); ++c)
    StringGrid1->SetCell(static_cast<int>(c), 0, QString::fromUtf8(columns[c].header));

  const char sep = mirtal::DecimalSeparator();
  const mirtal::SummaryCells cells =
      mirtal::ReadSummaryCells(mirtal::IniFile(mirtal::ResultsStorePath()));
  for (int i = 1; i <= mirtal::kPollutantCount; ++i) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const int col = static_cast<int>(c);
      StringGrid1->SetCell(col, i,
                           QString::fromStdString(cells[static_cast<std::size_t>(i - 1)][c]));
      // The figure summed is the cell's text, read back from the grid.
      if (columns[c].summed) totals[c].Add(StringGrid1->Cell(col, i).toStdString(), sep);
    }
  }
  Edit1->setText(QString::fromStdString(mirtal::NumberText(totals[3].Value(), sep)));
  Edit2->setText(QString::fromStdString(mirtal::NumberText(totals[4].Value(), sep)));
  Edit3->setText(QString::fromStdString(mirtal::NumberText(totals[5].Value(), sep)));
  Edit4->setText(QString::fromStdString(mirtal::NumberText(totals[6].Value(), sep)));
}

void TForm11::Button1Click() { close(); }

// Writes the report of what the store holds now, as PDF or CSV.
void TForm11::Button2Click() {
  const QDateTime now = QDateTime::currentDateTime();
  const QString suggested = QDir(ReportFolder())
                                .filePath(QStringLiteral("Итоговая таблица %1.pdf")
                                              .arg(now.toString(QStringLiteral("yyyy-MM-dd"))));
  QString filter = mirtal::PdfReportFilter();
  const QString chosen = AskReportPath(this, suggested, &filter);
  if (chosen.isEmpty()) return;
  const mirtal::ReportTarget target = mirtal::ReportTargetFor(chosen, filter);
  const mirtal::IniFile store(mirtal::ResultsStorePath());
  const mirtal::SummaryReport report =
      mirtal::BuildSummaryReport(store, mirtal::DecimalSeparator(),
                                 now.toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString());
  mirtal::SaveReport(target, report);
  ReportFolder() = QFileInfo(target.path).absolutePath();
}
