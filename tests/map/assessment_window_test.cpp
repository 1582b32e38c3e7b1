// The map window's calculation points, zones, results at the points and report.
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "core/numbers.h"
#include "map/assessment_pdf.h"
#include "map/map_export.h"
#include "map/karta_command.h"
#include "map/map_points.h"
#include "map/map_labels.h"
#include "map/map_picture.h"
#include "map/map_settings.h"
#include "map/map_window.h"
#include "map/place_cells.h"
#include "map/plan_view.h"
#include "map/report_dialog.h"
#include "map/site_page.h"
#include "platform/string_grid.h"
#include "support/poppler.h"
#include "support/qtest_extra.h"
#include "support/window_test_support.h"

using mirtal::MapWindow;
using mirtal::test::ErrorRecorder;
using mirtal::test::ProgramFolder;

namespace {

QString Cell(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

void SetCells(QTableWidget* grid, int row, const QStringList& cells) {
  for (int c = 0; c < cells.size(); ++c) grid->item(row, c)->setText(cells[c]);
}

QString Four(double v) { return QString::fromStdString(mirtal::RoundedText(v, 4, ',')); }

// A click on the map's viewport at a point of it.
void ClickMap(MapWindow& form, QPoint at) {
  QTest::mouseClick(form.MapView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The plan's point under a point of the viewport, to a tenth of a metre, as a click takes it.
mirtal::PlanPoint Under(const MapWindow& form, QPoint at) {
  const mirtal::PlanPoint p = form.MapView->Placement().ToPlan(QPointF(at));
  return {mirtal::RoundScaled(10, p.x), mirtal::RoundScaled(10, p.y)};
}

QString Shown(double v) { return QString::fromStdString(mirtal::NumberText(v, ',')); }

}  // namespace

class AssessmentWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ProgramFolder> folder_;
  std::unique_ptr<ErrorRecorder> errors_;
  QString before_;

  std::unique_ptr<MapWindow> Open() {
    auto form = std::make_unique<MapWindow>();
    form->Show();
    form->resize(1180, 760);
    QApplication::processEvents();
    return form;
  }

  static void Calculate(MapWindow& form) {
    QVERIFY2(form.CalculateButton->isEnabled(), qPrintable(form.CellMessageLabel->text()));
    form.CalculateButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form.Calculating(), 120000);
  }

  // A coarse map of the site's stack with an СЗЗ square round it, a residential zone to the
  // west with a point in it, and a calculation point to the east.
  static void SiteWithZones(MapWindow& form) {
    form.StepEdit->setText(QStringLiteral("10"));
    form.AddZoneButton->click();
    form.AddZoneButton->click();
    SetCells(form.ZonesGrid, 0, {QStringLiteral("СЗЗ"), QStringLiteral("СЗЗ"),
                                 QStringLiteral("160 140; 360 140; 360 340; 160 340")});
    SetCells(form.ZonesGrid, 1, {QStringLiteral("Квартал"), QStringLiteral("жилая зона"),
                                 QStringLiteral("-100 150; 0 150; 0 300; -100 300")});
    form.AddPointButton->click();
    SetCells(form.PointsGrid, 0,
             {QStringLiteral("Дом"), QStringLiteral("-20"), QStringLiteral("230"),
              QStringLiteral("жилая зона")});
    form.AddPointButton->click();
    SetCells(form.PointsGrid, 1,
             {QStringLiteral("Т2"), QStringLiteral("450"), QStringLiteral("240"),
              QStringLiteral("расчётная точка")});
  }

 private slots:
  void init() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    folder_ = std::make_unique<ProgramFolder>();
    errors_ = std::make_unique<ErrorRecorder>();
    before_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folder_->Path().string()));
    const char* sec[] = {"0,623", "0,062", "0,011", "0,079", "0,063", "0,042", "0,002", "0,662"};
    for (int k = 0; k < 8; ++k) folder_->Write("Sec", std::to_string(k + 1), sec[k]);
  }

  void cleanup() {
    mirtal::SetReportAsker({});
    QDir::setCurrent(before_);
    errors_.reset();
    folder_.reset();
  }

  // A point added by its button stands at the plan's star; one clicked stands where the
  // click was, and Esc ends the clicking.
  void pointsAreTypedAndClicked() {
    auto form = Open();
    form->InputTabs->setCurrentIndex(4);
    QCOMPARE(form->InputTabs->tabText(4), QStringLiteral("Точки и зоны"));
    QCOMPARE(form->SpacingEdit->text(), QStringLiteral("50"));
    form->AddPointButton->click();
    QCOMPARE(form->PointsGrid->rowCount(), 1);
    QCOMPARE(Cell(form->PointsGrid, 0, 0), QStringLiteral("Т1"));
    QCOMPARE(Cell(form->PointsGrid, 0, 1), QStringLiteral("262,5"));
    QCOMPARE(Cell(form->PointsGrid, 0, 2), QStringLiteral("238,5"));
    QCOMPARE(Cell(form->PointsGrid, 0, 3), QStringLiteral("расчётная точка"));

    form->PointModeButton->click();
    QVERIFY(form->PointModeButton->isChecked());
    QVERIFY(form->MapView->ClickMode());
    const QPoint at = form->MapView->viewport()->rect().center() + QPoint(40, -25);
    const mirtal::PlanPoint expected = Under(*form, at);
    ClickMap(*form, at);
    QCOMPARE(form->PointsGrid->rowCount(), 2);
    QCOMPARE(Cell(form->PointsGrid, 1, 1), Shown(expected.x));
    QCOMPARE(Cell(form->PointsGrid, 1, 2), Shown(expected.y));
    // A click neither pans the view nor drags anything.
    QVERIFY(!form->MapView->UserMoved());
    QCOMPARE(form->MapView->Picture().points.size(), std::size_t{2});

    QTest::keyClick(form.get(), Qt::Key_Escape);
    QVERIFY(!form->PointModeButton->isChecked());
    QVERIFY(!form->MapView->ClickMode());
    ClickMap(*form, at);
    QCOMPARE(form->PointsGrid->rowCount(), 2);
    QVERIFY(errors_->Messages().isEmpty());
  }

  // "Вершина" without a zone starts one; each click adds a vertex to the zone chosen, and its
  // button pressed again ends it.
  void zonesTakeClickedVertices() {
    auto form = Open();
    form->VertexModeButton->click();
    QCOMPARE(form->ZonesGrid->rowCount(), 1);
    QCOMPARE(Cell(form->ZonesGrid, 0, 1), QStringLiteral("СЗЗ"));
    // Fewer than three vertices is not yet a zone.
    QVERIFY(!form->CalculateButton->isEnabled());
    const QPoint middle = form->MapView->viewport()->rect().center();
    QStringList pairs;
    for (const QPoint by : {QPoint(-60, -40), QPoint(60, -40), QPoint(60, 40), QPoint(-60, 40)}) {
      const mirtal::PlanPoint p = Under(*form, middle + by);
      pairs << Shown(p.x) + u' ' + Shown(p.y);
      ClickMap(*form, middle + by);
    }
    QCOMPARE(Cell(form->ZonesGrid, 0, 2), pairs.join(QStringLiteral("; ")));
    QVERIFY2(form->CalculateButton->isEnabled(), qPrintable(form->CellMessageLabel->text()));
    QCOMPARE(form->MapView->Picture().zones.size(), std::size_t{1});
    QCOMPARE(form->MapView->Picture().zones[0].vertices.size(), std::size_t{4});
    // The boundary's points are on the map: its vertices and those every 50 m.
    QVERIFY(form->MapView->Picture().points.size() > 4);
    form->VertexModeButton->click();
    QVERIFY(!form->VertexModeButton->isChecked());
    ClickMap(*form, middle);
    QCOMPARE(Cell(form->ZonesGrid, 0, 2), pairs.join(QStringLiteral("; ")));

    // A second zone is residential; its vertices go to it once it is chosen.
    form->AddZoneButton->click();
    QCOMPARE(Cell(form->ZonesGrid, 1, 1), QStringLiteral("жилая зона"));
    form->VertexModeButton->click();
    ClickMap(*form, middle);
    QCOMPARE(Cell(form->ZonesGrid, 0, 2), pairs.join(QStringLiteral("; ")));
    QCOMPARE(Cell(form->ZonesGrid, 1, 2).count(u';'), 0);
    QVERIFY(!Cell(form->ZonesGrid, 1, 2).isEmpty());
    QVERIFY(errors_->Messages().isEmpty());
  }

  void badCells_data() {
    QTest::addColumn<int>("table");  // 0 the points, 1 the zones, 2 the spacing
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("x no number") << 0 << 1 << "12a" << "Точка 1, «X, м»: «12a» — не число.";
    QTest::newRow("y too far") << 0 << 2 << "200000"
                               << "Точка 1, «Y, м»: должно быть от -100000 до 100000.";
    QTest::newRow("no such kind") << 0 << 3 << "дом"
                                  << "Точка 1, «Вид»: «дом» — нет такого вида (расчётная "
                                     "точка, граница СЗЗ, жилая зона).";
    QTest::newRow("half a pair") << 1 << 2 << "0 0; 100 0; 100"
                                 << "Зона 1, «Вершины: x y; …, м»: «100» — не пара чисел «x y» "
                                    "(вершины разделяются «;»).";
    QTest::newRow("zone kind") << 1 << 1 << "промзона"
                               << "Зона 1, «Вид»: «промзона» — нет такого вида (СЗЗ, жилая зона).";
    QTest::newRow("spacing") << 2 << 0 << "0,5"
                             << "Шаг точек на границе СЗЗ: должен быть от 1 до 10000 м.";
  }

  // Each bad cell gives one message naming its row and column while it is typed, and no
  // calculation.
  void badCells() {
    QFETCH(int, table);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto form = Open();
    form->AddPointButton->click();
    form->AddZoneButton->click();
    SetCells(form->ZonesGrid, 0, {QStringLiteral("СЗЗ"), QStringLiteral("СЗЗ"),
                                  QStringLiteral("0 0; 100 0; 100 100")});
    QVERIFY2(form->CalculateButton->isEnabled(), qPrintable(form->CellMessageLabel->text()));
    if (table == 2) {
      form->SpacingEdit->setFocus();
      form->SpacingEdit->selectAll();
      QTest::keyClicks(form->SpacingEdit, text);
    } else {
      QTableWidget* grid = table == 0 ? form->PointsGrid : form->ZonesGrid;
      form->InputTabs->setCurrentIndex(4);
      grid->setCurrentCell(0, column);
      grid->editItem(grid->item(0, column));
      auto* editor = grid->viewport()->findChild<QLineEdit*>();
      if (column == (table == 0 ? mirtal::PointColumn::kKind : mirtal::ZoneColumn::kKind)) {
        // The kinds are chosen from a list; a text from the file is checked all the same.
        grid->item(0, column)->setText(text);
      } else {
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
      }
    }
    QCOMPARE(form->CellMessageLabel->text(), message);
    QVERIFY(!form->CalculateButton->isEnabled());
  }

  // A zone of fewer than three vertices or with crossing sides is refused with the message
  // that names it.
  void aBadPolygonIsRefused_data() {
    QTest::addColumn<QString>("vertices");
    QTest::newRow("two vertices") << "0 0; 100 0";
    QTest::newRow("crossing") << "0 0; 100 100; 100 0; 0 100";
  }

  void aBadPolygonIsRefused() {
    QFETCH(QString, vertices);
    auto form = Open();
    form->AddZoneButton->click();
    SetCells(form->ZonesGrid, 0, {QStringLiteral("Бантик"), QStringLiteral("СЗЗ"), vertices});
    mirtal::MapZone zone{"Бантик", mirtal::ZoneKind::kSzz,
                         *mirtal::VerticesIn(vertices.toStdString(), ',')};
    const auto expected = mirtal::ZoneProblem(1, zone);
    QVERIFY(expected);
    QCOMPARE(form->CellMessageLabel->text(), QString::fromStdString(*expected));
    QVERIFY(!form->CalculateButton->isEnabled());
    QVERIFY(form->MapView->Picture().zones.size() == 1);  // drawn all the same, to be mended
  }

  // The points and zones go to karta.ini with the calculation and come back at the next start.
  void placesAreKeptForTheNextRun() {
    {
      auto form = Open();
      SiteWithZones(*form);
      form->SpacingEdit->setText(QStringLiteral("40"));
      Calculate(*form);
    }
    const mirtal::MapSettings kept = mirtal::ReadMapSettings(
        folder_->Path() / "karta.ini", mirtal::MapSettings{}).settings;
    QCOMPARE(kept.places.points.size(), std::size_t{2});
    QCOMPARE(kept.places.points[0].name, std::string("Дом"));
    QCOMPARE(kept.places.points[0].x, -20.0);
    QVERIFY(kept.places.points[0].kind == mirtal::PointKind::kResidential);
    QCOMPARE(kept.places.zones.size(), std::size_t{2});
    QCOMPARE(kept.places.zones[1].vertices.size(), std::size_t{4});
    QCOMPARE(kept.places.boundarySpacing, 40.0);
    auto again = Open();
    QCOMPARE(again->PointsGrid->rowCount(), 2);
    QCOMPARE(Cell(again->PointsGrid, 1, 0), QStringLiteral("Т2"));
    QCOMPARE(Cell(again->ZonesGrid, 0, 2), QStringLiteral("160 140; 360 140; 360 340; 160 340"));
    QCOMPARE(again->SpacingEdit->text(), QStringLiteral("40"));
  }

  // Every point and field in a row with the figures of the calculation, sorted by a click on
  // a header; Ctrl+C copies the selection under its headers; the zones' verdicts beside them.
  void theResultsTableSortsAndCopies() {
    auto form = Open();
    SiteWithZones(*form);
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    const mirtal::MapOutcome& outcome = *form->Outcome();
    QTableWidget& grid = *form->PointResultsGrid;
    const std::size_t fields = outcome.fields.size();
    QVERIFY(outcome.points.size() > 2);  // the typed ones and the boundary's
    QCOMPARE(grid.rowCount(), static_cast<int>(outcome.points.size() * fields));
    QCOMPARE(grid.horizontalHeaderItem(3)->text(), QStringLiteral("C, мг/м³"));
    // In the order of the calculation before any sort: the first point's fields.
    const mirtal::PointFigure& first = outcome.points[0].fields[0];
    QCOMPARE(Cell(&grid, 0, 0), QStringLiteral("Дом"));
    QCOMPARE(Cell(&grid, 0, 1), QStringLiteral("жилая зона"));
    QCOMPARE(Cell(&grid, 0, 3), Four(first.value));
    QCOMPARE(Cell(&grid, 0, 4), Four(first.share));
    QCOMPARE(Cell(&grid, 0, 5), Four(first.shareWithBackground));
    QVERIFY(Cell(&grid, 0, 8).endsWith(Four(first.sources[0].percent) + QStringLiteral("\u00A0%")));

    // A click on "С фоном, доли ПДК" sorts by the figure, not by its text.
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(grid.horizontalHeader()->sectionViewportPosition(5) + 5, 5));
    std::vector<double> column;
    for (int r = 0; r < grid.rowCount(); ++r) column.push_back(grid.item(r, 5)->data(Qt::UserRole).toDouble());
    QVERIFY(std::is_sorted(column.begin(), column.end()) ||
            std::is_sorted(column.rbegin(), column.rend()));
    QVERIFY(column.front() != column.back());

    grid.setFocus();
    grid.clearSelection();
    grid.setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 2), true);
    QApplication::clipboard()->clear();
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    const auto line = [&](int r) {
      return QStringList{Cell(&grid, r, 0), Cell(&grid, r, 1), Cell(&grid, r, 2)}.join(u'\t');
    };
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Точка\tВид\tВещество или группа\n") + line(1) + u'\n' + line(2) + u'\n');

    // The verdicts: one row per zone kind and field, the worst point named.
    mirtal::TStringGrid& verdicts = *form->VerdictGrid;
    QCOMPARE(verdicts.RowCount(), static_cast<int>(outcome.verdicts.size()) + 1);
    QCOMPARE(outcome.verdicts.size(), 2 * fields);
    for (std::size_t k = 0; k < outcome.verdicts.size(); ++k) {
      const mirtal::ZoneVerdict& v = outcome.verdicts[k];
      const int row = static_cast<int>(k) + 1;
      QCOMPARE(verdicts.Cell(2, row), Four(v.shareWithBackground));
      QCOMPARE(verdicts.Cell(3, row), QString::fromStdString(outcome.points[v.point].point.name));
      QCOMPARE(verdicts.Cell(4, row), v.shareWithBackground <= 1 ? QStringLiteral("не превышает ПДК")
                                                                 : QStringLiteral("превышает ПДК"));
    }
    // The map marks each point by its largest share over every field.
    const mirtal::MapPicture& picture = form->MapView->Picture();
    QCOMPARE(picture.pointShares.size(), outcome.points.size());
    for (std::size_t k = 0; k < outcome.points.size(); ++k) {
      double most = 0;
      for (const mirtal::PointFigure& f : outcome.points[k].fields) most = std::max(most, f.shareWithBackground);
      QCOMPARE(picture.pointShares[k], most);
    }
  }

  // The points' names on the map cover no other text and no marker; of the boundary's
  // points only the worst is named; the legend names both kinds of zone.
  void thePointsAreNamedWhereTheyCoverNothing() {
    auto form = Open();
    SiteWithZones(*form);
    Calculate(*form);
    const mirtal::MapLayout layout = form->MapView->Layout();
    const mirtal::MapPicture& picture = form->MapView->Picture();
    QStringList named;
    for (std::size_t k = 0; k < layout.texts.size(); ++k) {
      const mirtal::MapText& t = layout.texts[k];
      if (t.kind != mirtal::MapText::kPoint) continue;
      named << t.text;
      for (const mirtal::LabelBox& mark : layout.marks)
        QVERIFY2(!mirtal::Overlap(t.box, mark), qPrintable(t.text));
      for (std::size_t m = 0; m < layout.texts.size(); ++m)
        if (m != k) QVERIFY2(!mirtal::Overlap(t.box, layout.texts[m].box), qPrintable(t.text));
    }
    std::size_t worst = 0;
    for (std::size_t k = 0; k < picture.points.size(); ++k)
      if (picture.points[k].kind == mirtal::PointKind::kSzzBoundary &&
          (picture.points[worst].kind != mirtal::PointKind::kSzzBoundary ||
           picture.pointShares[k] > picture.pointShares[worst]))
        worst = k;
    QVERIFY(named.contains(QStringLiteral("Дом")));
    QVERIFY(named.contains(QStringLiteral("Т2")));
    QCOMPARE(named.size(), 3);
    QVERIFY(named.contains(QString::fromStdString(picture.points[worst].name)));
    // Every point has its mark inside the frame.
    QCOMPARE(layout.points.size(), picture.points.size());
  }

  // A point beyond the calculated area is calculated all the same, and its row says so.
  void aPointOutsideTheGridSaysSo() {
    auto form = Open();
    form->StepEdit->setText(QStringLiteral("10"));
    form->AddPointButton->click();
    SetCells(form->PointsGrid, 0, {QStringLiteral("Далеко"), QStringLiteral("5000"),
                                   QStringLiteral("5000"), QStringLiteral("расчётная точка")});
    Calculate(*form);
    QVERIFY(form->Outcome()->points[0].outsideGrid);
    QCOMPARE(Cell(form->PointResultsGrid, 0, 14), QStringLiteral("вне сетки"));
  }

  // "Отчёт…": the object and address from the site's page, the four lines remembered in
  // karta.ini for the next run; the three files in the folder chosen.
  void theReportDialogRemembersWhatWasTyped() {
    QTemporaryDir out;
    const mirtal::SitePage page = mirtal::ReadSitePage(folder_->Path() / "html" / "index.htm");
    QVERIFY(!page.name.empty());
    QVERIFY(!page.address.empty());
    QString site, address, organisation, author;
    {
      auto form = Open();
      SiteWithZones(*form);
      Calculate(*form);
      mirtal::SetReportAsker([&](mirtal::ReportDialog& dialog) {
        site = dialog.SiteEdit->text();
        address = dialog.AddressEdit->text();
        dialog.OrganisationEdit->setText(QStringLiteral("ООО «ЭкоПроект»"));
        dialog.AuthorEdit->setText(QStringLiteral("И. И. Петров"));
        dialog.FolderEdit->setText(out.path());
        return true;
      });
      form->ReportButton->click();
      QVERIFY2(errors_->Messages().isEmpty(), qPrintable(errors_->Messages().join(u'\n')));
      QCOMPARE(site, QString::fromStdString(page.name));
      QCOMPARE(address, QString::fromStdString(page.address));
      for (const char* name : {"otchet.pdf", "otchet.xlsx", "otchet-tochki.csv"})
        QVERIFY2(QFile::exists(QDir(out.path()).filePath(QString::fromLatin1(name))), name);
    }
    auto again = Open();
    Calculate(*again);
    bool asked = false;
    mirtal::SetReportAsker([&](mirtal::ReportDialog& dialog) {
      asked = true;
      organisation = dialog.OrganisationEdit->text();
      author = dialog.AuthorEdit->text();
      return false;
    });
    again->ReportButton->click();
    QVERIFY(asked);
    QCOMPARE(organisation, QStringLiteral("ООО «ЭкоПроект»"));
    QCOMPARE(author, QStringLiteral("И. И. Петров"));
    QVERIFY(errors_->Messages().isEmpty());
  }

  // The report's PDF through the window: a title page, the tables, a map of each field that
  // reaches the lowest level; every text where it belongs.
  void theReportsPdf() {
    QTemporaryDir out;
    auto form = Open();
    SiteWithZones(*form);
    Calculate(*form);
    mirtal::SetReportAsker([&](mirtal::ReportDialog& dialog) {
      dialog.OrganisationEdit->setText(QStringLiteral("ООО «ЭкоПроект»"));
      dialog.AuthorEdit->setText(QStringLiteral("И. И. Петров"));
      dialog.FolderEdit->setText(out.path());
      return true;
    });
    form->ReportButton->click();
    QVERIFY(errors_->Messages().isEmpty());
    QSKIP_WITHOUT_POPPLER();
    const QString pdf = QDir(out.path()).filePath(QStringLiteral("otchet.pdf"));
    const QStringList pages = mirtal::test::PdfPages(pdf);
    const QString info = mirtal::test::PdfInfo(pdf);
    QVERIFY2(info.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(pages.size()))),
             qPrintable(info));
    const QString title = pages[0].simplified();
    for (const QString& part :
         {QStringLiteral("Объект: Административно-бытовой корпус"),
          QStringLiteral("Организация: ООО «ЭкоПроект»"), QStringLiteral("Исполнитель: И. И. Петров"),
          QStringLiteral("Дата: ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
          QStringLiteral("Метод расчёта: ОНД-86"), QStringLiteral("Содержание")})
      QVERIFY2(title.contains(part), qPrintable(part + u'\n' + title));
    // The single stack emits every pollutant of the site: each one whose maximum reaches the
    // lowest level has its map page, the last pages.
    int maps = 0;
    for (std::size_t k = 0; k < form->Outcome()->fields.size(); ++k)
      if (form->Outcome()->Facts(k).maximum.share >= 0.05) ++maps;
    QVERIFY(maps > 0);
    int mapPages = 0;
    for (const QString& page : pages)
      if (page.simplified().contains(QStringLiteral("Карта приземных концентраций:"))) ++mapPages;
    QCOMPARE(mapPages, maps);
    // Every word lies inside its page, portrait or landscape: no column runs off it.
    const QString boxes = mirtal::test::ToolOutput(QStringLiteral(MIRTAL_PDFTOTEXT),
                                                   {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"));
    int words = 0;
    for (const QString& part : boxes.split(QStringLiteral("</page>"))) {
      const QRegularExpressionMatch size = page.match(part);
      if (!size.hasMatch()) continue;
      const double width = size.captured(1).toDouble(), height = size.captured(2).toDouble();
      for (auto it = word.globalMatch(part); it.hasNext();) {
        const QRegularExpressionMatch w = it.next();
        ++words;
        QVERIFY2(w.captured(1).toDouble() >= 0 && w.captured(3).toDouble() <= width &&
                     w.captured(2).toDouble() >= 0 && w.captured(4).toDouble() <= height,
                 qPrintable(w.captured(5)));
      }
    }
    QVERIFY(words > 500);
    // What falls off a page is not in its text: the last column of each wide table is.
    const QString text = pages.join(u' ').simplified();
    for (const QString& last : {QStringLiteral("углеводороды,"), QStringLiteral("Остальные,"),
                                QStringLiteral("Не более 1 ПДК")})
      QVERIFY2(text.contains(last), qPrintable(last));
    const QString last = pages.back().simplified();
    QVERIFY2(last.contains(QStringLiteral("граница СЗЗ")) && last.contains(QStringLiteral("жилая зона")),
             qPrintable(last));
  }

  // A folder that does not exist: the error box says so, and no file is left.
  void aReportToAFolderThatIsNotThere() {
    QTemporaryDir out;
    const QString missing = QDir(out.path()).filePath(QStringLiteral("нет/такой"));
    auto form = Open();
    Calculate(*form);
    mirtal::SetReportAsker([&](mirtal::ReportDialog& dialog) {
      dialog.FolderEdit->setText(missing);
      return true;
    });
    form->ReportButton->click();
    QCOMPARE(errors_->Messages().size(), 1);
    QVERIFY2(errors_->Messages()[0].startsWith(QStringLiteral("Unable to write to ")),
             qPrintable(errors_->Messages()[0]));
    QVERIFY(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  }

  // A folder left empty is asked for, and nothing is written where the program runs.
  void aReportWithoutAFolder() {
    auto form = Open();
    Calculate(*form);
    const QStringList before = QDir::current().entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    mirtal::SetReportAsker([&](mirtal::ReportDialog& dialog) {
      dialog.FolderEdit->setText(QStringLiteral("  "));
      return true;
    });
    form->ReportButton->click();
    QCOMPARE(errors_->Messages(), QStringList{QStringLiteral("Укажите папку, в которую записать отчёт.")});
    QCOMPARE(QDir::current().entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
  }

  // Before a calculation there is nothing to report.
  void noReportBeforeACalculation() {
    auto form = Open();
    bool asked = false;
    mirtal::SetReportAsker([&](mirtal::ReportDialog&) { return asked = true; });
    form->ReportButton->click();
    QVERIFY(!asked);
    QCOMPARE(errors_->Messages(),
             QStringList{QStringLiteral("Сначала рассчитайте карту: отчёт составляется из её результатов.")});
  }

  // The command's report: the same three files without a window, its PDF drawn by the same
  // writer.
  void theCommandWritesTheReport() {
    {
      auto form = Open();
      SiteWithZones(*form);
      Calculate(*form);
    }
    QTemporaryDir out;
    std::ostringstream printed, failed;
    const int status = mirtal::RunKarta(
        {(folder_->Path() / "karta.ini").string(), "--report", out.path().toStdString()}, printed,
        failed, [](const std::filesystem::path& path, const mirtal::AssessmentReport& r) {
          mirtal::WriteAssessmentPdf(path, r);
        });
    QVERIFY2(status == 0, failed.str().c_str());
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.pdf")});
    QCOMPARE(files.size(), 1);
    QSKIP_WITHOUT_POPPLER();
    const QString text = mirtal::test::PdfText(QDir(out.path()).filePath(files[0])).simplified();
    QVERIFY2(text.contains(QStringLiteral("Метод расчёта: ОНД-86")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Карта приземных концентраций:")));
  }
};

QTEST_MAIN(AssessmentWindowTest)
#include "assessment_window_test.moc"
