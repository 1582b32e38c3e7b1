// Renders every window of the program to PNG files, as a user would see them, walking
// the typical pass so that each window shows figures: the emission window at sources
// 1, 4 (a figure longer than its box), 7, 13 and 17, the hazard category, the concentration after a calculation, the
// risk and its diagram, the damage and the summary.
#include <QApplication>
#include <QSplitter>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QCheckBox>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "app/about_box.h"
#include "app/main_menu.h"
#include "app/site_window.h"
#include "app/startup.h"
#include "core/numbers.h"
#include "damage/damage_window.h"
#include "dispersion/concentration_window.h"
#include "emissions/emissions_window.h"
#include "hazard/hazard_window.h"
#include "isolines/isolines_window.h"
#include "map/map_window.h"
#include "map/report_dialog.h"
#include "platform/errors.h"
#include "platform/program_folder.h"
#include "risk/risk_chart_window.h"
#include "risk/risk_window.h"
#include "store/ini_file.h"
#include "summary/summary_window.h"

namespace {

QString g_out;
int g_failures = 0;

void Save(QWidget* w, const QString& name) {
  QApplication::processEvents();
  const QString path = QDir(g_out).filePath(name + ".png");
  if (!w->grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    ++g_failures;
  }
  std::printf("%s\n", qPrintable(path));
}

// Shows a window without modality, lets `drive` work it as a user would, and hides it.
template <class Form, class Drive>
void Shot(Form* form, const QString& name, Drive drive) {
  form->Show();
  drive();
  Save(form, name);
  form->close();
}

template <class Form>
void Shot(Form* form, const QString& name) {
  Shot(form, name, [] {});
}

// The emission window walked through its 18 sources, shot at four of them.
void EmissionShots() {
  Form3->Show();
  Save(Form3, QStringLiteral("emission-source-1"));
  for (int source = 1; source <= 18; ++source) {
    if (source > 1) Form3->Button3->click();
    if (source == 13 || source == 17) Save(Form3, QStringLiteral("emission-source-%1").arg(source));
    Form3->Button1->click();
    if (source == 4 || source == 7) Save(Form3, QStringLiteral("emission-source-%1").arg(source));
  }
  Form3->close();
}

// Every pollutant calculated and saved, so that the risk window has all eight; the
// picture shows the first one.
void ConcentrationShots() {
  Form7->Show();
  for (int p = 8; p >= 1; --p) {
    Form7->ComboBox1->setCurrentIndex(p - 1);
    Form7->Button1->click();
    Form7->Button3->click();
  }
  Save(Form7, QStringLiteral("concentration"));
  Form7->close();
}

// Runs the map's calculation and waits for it, as the window does.
void CalculateMap(mirtal::MapWindow* form) {
  form->CalculateButton->click();
  while (form->Calculating()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  QApplication::processEvents();
}

void SetCells(QTableWidget* grid, int row, const QStringList& cells) {
  for (int c = 0; c < cells.size(); ++c) grid->item(row, c)->setText(cells[c]);
}

// The 18 sources of the typical pass as a site engineer lays them out on the plan, m: the
// stone's unloading, store and crushing to the west, the mill and the kettle in the middle,
// the workshops to the north-east and the fuel to the south-east.
constexpr double kSitePlaces[18][2] = {
    {90, 330},  {120, 390}, {150, 300}, {190, 320}, {215, 300}, {110, 260},
    {260, 200}, {260, 300}, {300, 270}, {330, 300}, {350, 230}, {370, 250},
    {420, 370}, {450, 330}, {300, 150}, {430, 400}, {420, 120}, {460, 90}};

// The computed map with its defaults; the typical site of the pass's 18 sources, its
// emissions, background and groups and a pollutant with its background; then three sources
// of the site under every wind and under a west wind.
void MapShots() {
  std::unique_ptr<mirtal::MapWindow> map = MakeMapWindow();
  mirtal::MapWindow& form = *map;
  form.Show();
  form.resize(1180, 760);
  CalculateMap(&form);
  Save(&form, QStringLiteral("map-default"));

  // The site of the pass: every source moved from the star to its place on the plan.
  form.FromPassButton->click();
  for (int row = 0; row < 18; ++row) {
    form.SourcesGrid->item(row, mirtal::SourceColumn::kX)->setText(QString::number(kSitePlaces[row][0]));
    form.SourcesGrid->item(row, mirtal::SourceColumn::kY)->setText(QString::number(kSitePlaces[row][1]));
  }
  form.InputTabs->setCurrentIndex(2);
  form.BackgroundGrid->item(0, 2)->setText(QStringLiteral("0,05"));
  form.BackgroundGrid->item(2, 2)->setText(QStringLiteral("0,02"));
  form.AddGroupButton->click();
  SetCells(form.GroupsGrid, 0, {QStringLiteral("Пыль гипса и цемента"), QStringLiteral("1; 6")});
  form.InputTabs->setCurrentIndex(0);
  CalculateMap(&form);
  Save(&form, QStringLiteral("map-site"));
  form.InputTabs->setCurrentIndex(1);
  Save(&form, QStringLiteral("map-site-emissions"));
  form.InputTabs->setCurrentIndex(2);
  form.ShownBox->setCurrentIndex(form.ShownBox->count() - 1);  // the group
  Save(&form, QStringLiteral("map-site-group"));
  form.ShownBox->setCurrentIndex(0);
  form.WithBackgroundBox->setChecked(true);
  Save(&form, QStringLiteral("map-site-background"));
  form.WithBackgroundBox->setChecked(false);

  // The site's sanitary protection zone round it, the housing 300 m to the west, two points
  // in it and one to the east; the boundary's points every 50 m.
  form.InputTabs->setCurrentIndex(4);
  form.AddZoneButton->click();
  form.AddZoneButton->click();
  SetCells(form.ZonesGrid, 0, {QStringLiteral("СЗЗ площадки"), QStringLiteral("СЗЗ"),
                               QStringLiteral("30 40; 510 40; 510 440; 30 440")});
  SetCells(form.ZonesGrid, 1, {QStringLiteral("Жилой квартал"), QStringLiteral("жилая зона"),
                               QStringLiteral("-300 140; -190 140; -190 340; -300 340")});
  const QStringList points[] = {
      {"Жилой дом 1", "-200", "250", "жилая зона"},
      {"Школа", "-280", "310", "жилая зона"},
      {"Т1", "600", "250", "расчётная точка"},
  };
  for (const QStringList& point : points) {
    form.AddPointButton->click();
    SetCells(form.PointsGrid, form.PointsGrid->rowCount() - 1, point);
  }
  CalculateMap(&form);
  Save(&form, QStringLiteral("map-site-zones"));
  form.ResultTabs->setCurrentIndex(1);
  form.findChild<QSplitter*>(QStringLiteral("MapSplitter"))->setSizes({330, 330});
  Save(&form, QStringLiteral("map-site-points"));
  // The site's report in a folder beside the pictures, for its pages to be looked at.
  QDir(g_out).mkpath(QStringLiteral("otchet"));
  mirtal::SetReportAsker([](mirtal::ReportDialog& dialog) {
    dialog.OrganisationEdit->setText(QStringLiteral("ООО «ЭкоПроект»"));
    dialog.AuthorEdit->setText(QStringLiteral("инженер-эколог И. И. Петров"));
    dialog.FolderEdit->setText(QDir(g_out).filePath(QStringLiteral("otchet")));
    dialog.show();
    Save(&dialog, QStringLiteral("map-report-dialog"));
    dialog.hide();
    return true;
  });
  form.ReportButton->click();
  mirtal::SetReportAsker({});
  form.ResultTabs->setCurrentIndex(0);
  while (form.ZonesGrid->rowCount() > 0) {
    form.ZonesGrid->setCurrentCell(0, 0);
    form.RemoveZoneButton->click();
  }
  while (form.PointsGrid->rowCount() > 0) {
    form.PointsGrid->setCurrentCell(0, 0);
    form.RemovePointButton->click();
  }
  form.InputTabs->setCurrentIndex(0);

  // Three stacks of the site: its own and two more.
  while (form.SourcesGrid->rowCount() > 1) {
    form.SourcesGrid->setCurrentCell(1, 0);
    form.RemoveSourceButton->click();
  }
  form.AddSourceButton->click();
  form.AddSourceButton->click();
  const QStringList rows[] = {
      {"Труба цеха", "точечный", "262,5", "238,5", "10", "0,5", "4", "100", "20", "20", "0"},
      {"Котельная", "точечный", "150", "330", "25", "1,2", "7", "140", "20", "20", "0"},
      {"Растворный узел", "площадной", "420", "120", "2", "0", "0", "0", "40", "25", "30"},
  };
  const char* dust[] = {"0,125", "0,311", "0,187"};
  for (int r = 0; r < 3; ++r) {
    SetCells(form.SourcesGrid, r, rows[r]);
    for (int p = 1; p <= 8; ++p)
      form.EmissionsGrid->item(r, p)->setText(p == 1 ? QString::fromLatin1(dust[r]) : QStringLiteral("0"));
  }
  form.GroupsGrid->setCurrentCell(0, 0);
  form.RemoveGroupButton->click();
  for (int row : {0, 2}) form.BackgroundGrid->item(row, 2)->setText(QStringLiteral("0"));
  CalculateMap(&form);
  Save(&form, QStringLiteral("map-three-sources"));

  // The sources by the names they are added with, the wind from the west.
  const QStringList west[] = {
      {"Источник 1", "точечный", "262,5", "238,5", "10", "0,5", "4", "100", "20", "20", "0"},
      {"Источник 2", "точечный", "150", "330", "25", "1,2", "7", "140", "20", "20", "0"},
      {"Источник 3", "точечный", "330", "250", "12", "0,6", "5", "60", "20", "20", "0"},
  };
  // 40, 30 and 30 % of the site's gypsum dust.
  const char* westDust[] = {"0,2492", "0,1869", "0,1869"};
  for (int r = 0; r < 3; ++r) {
    SetCells(form.SourcesGrid, r, west[r]);
    form.EmissionsGrid->item(r, 1)->setText(QString::fromLatin1(westDust[r]));
  }
  form.OneDirectionButton->setChecked(true);
  form.DirectionEdit->setText(QStringLiteral("270"));
  CalculateMap(&form);
  Save(&form, QStringLiteral("map-west-wind"));
  form.close();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: mirtal_screens PROGRAM_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  g_out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  mirtal::SetProgramFolder(argv[1]);
  // A Windows program folder ships its fonts; a Linux one has none and uses the system's.
  mirtal::RegisterShippedFonts();
  QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(g_out);
  mirtal::SetDecimalSeparator(',');
  mirtal::SetErrorSink([](const QString&, const QString& text) {
    std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    ++g_failures;
  });

  CreateWindows();
  Shot(Form1, QStringLiteral("main-menu"));
  Shot(AboutBox, QStringLiteral("about"));
  Shot(Form2.get(), QStringLiteral("site"));
  EmissionShots();
  Shot(Form6.get(), QStringLiteral("hazard"), [] { Form6->Button2->click(); });
  ConcentrationShots();
  Shot(Form9, QStringLiteral("isolines"));
  MapShots();
  Shot(Form8.get(), QStringLiteral("risk"), [] { Form8->Button1->click(); });
  // The risks of the calculation above, as "Диаграмма" hands them over.
  Form10->SetRiskValues(Form8->RiskValues);
  Shot(Form10.get(), QStringLiteral("risk-diagram"));
  Shot(Form5.get(), QStringLiteral("damage"), [] { Form5->Button2->click(); });
  Shot(Form11.get(), QStringLiteral("summary"));
  DestroyWindows();
  return g_failures == 0 ? 0 : 1;
}
