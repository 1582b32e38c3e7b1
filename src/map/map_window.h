#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "map/concentration_map.h"
#include "map/map_calculation.h"
#include "map/map_points.h"
#include "map/map_settings.h"
#include "map/plan_view.h"
#include "platform/form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QShortcut;
class QSplitter;
class QTabWidget;
class QTableWidget;

namespace mirtal {

class TStringGrid;
struct MapReport;

// The emission window's last complete pass as the application hands it to the map: each of
// the 18 sources' second emission of every pollutant, g/s, and its title.
struct PassEmissions {
  std::vector<PollutantValues> second;
  std::vector<std::string> names;
};

// The isolines of one field of a map at each level, without the background and with it.
struct FieldLines {
  std::vector<std::vector<Polyline>> bare;
  std::vector<std::vector<Polyline>> withBackground;
  // The levels that the background alone reaches everywhere: they have no line with it.
  std::vector<bool> belowBackground;
};

// A finished map: every field with its isolines and what it was calculated from.
struct MapOutcome {
  SiteMapRequest request;
  SiteMap map;
  StorePollutants store;
  std::vector<MapFieldRef> fields;  // in the order the lists show them
  std::vector<FieldLines> lines;    // one per field
  std::vector<double> levels;       // shares of the ПДК
  double seconds = 0;
  // The figures at every calculation point and the zones' verdicts.
  std::vector<PointResult> points;
  std::vector<ZoneVerdict> verdicts;

  FieldFacts Facts(std::size_t field) const { return FactsOf(map, request, store, fields[field]); }
};

// Карта приземных концентраций: the fields of the site's sources, every pollutant they emit
// and every summation group, over every wind, with isolines in shares of the ПДК over the
// site plan and a table of the maxima.
class MapWindow final : public TForm {
  Q_OBJECT

 public:
  explicit MapWindow(QWidget* parent = nullptr);
  ~MapWindow() override;
  MapWindow(const MapWindow&) = delete;
  MapWindow& operator=(const MapWindow&) = delete;

  PlanView* MapView = nullptr;
  QComboBox* ShownBox = nullptr;
  QCheckBox* WithBackgroundBox = nullptr;
  QTabWidget* InputTabs = nullptr;
  QTableWidget* SourcesGrid = nullptr;
  QPushButton* AddSourceButton = nullptr;
  QPushButton* RemoveSourceButton = nullptr;
  QPushButton* FromPassButton = nullptr;
  QTableWidget* EmissionsGrid = nullptr;
  QTableWidget* BackgroundGrid = nullptr;
  QTableWidget* GroupsGrid = nullptr;
  QPushButton* AddGroupButton = nullptr;
  QPushButton* RemoveGroupButton = nullptr;
  QLabel* CellMessageLabel = nullptr;
  QLineEdit* TvEdit = nullptr;
  QLineEdit* AEdit = nullptr;
  QLineEdit* EtaEdit = nullptr;
  QLineEdit* FEdit = nullptr;
  QRadioButton* AllDirectionsButton = nullptr;
  QRadioButton* OneDirectionButton = nullptr;
  QLineEdit* DirectionEdit = nullptr;
  QRadioButton* DangerousSpeedButton = nullptr;
  QRadioButton* OneSpeedButton = nullptr;
  QLineEdit* SpeedEdit = nullptr;
  QLineEdit* UStarEdit = nullptr;
  QLineEdit* StepEdit = nullptr;
  QLineEdit* LevelsEdit = nullptr;
  QLineEdit* ScaleEdit = nullptr;
  QLineEdit* StarXEdit = nullptr;
  QLineEdit* StarYEdit = nullptr;
  QPushButton* CalculateButton = nullptr;
  QPushButton* ExportButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QLabel* ResultLabel = nullptr;
  TStringGrid* MaximaGrid = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* AbortButton = nullptr;
  QLabel* StatusLabel = nullptr;
  // Точки и зоны.
  QTableWidget* PointsGrid = nullptr;
  QPushButton* AddPointButton = nullptr;
  QPushButton* RemovePointButton = nullptr;
  QPushButton* PointModeButton = nullptr;   // "Точка": a click on the map adds a point
  QTableWidget* ZonesGrid = nullptr;
  QPushButton* AddZoneButton = nullptr;
  QPushButton* RemoveZoneButton = nullptr;
  QPushButton* VertexModeButton = nullptr;  // "Вершина": a click adds a vertex to the zone
  QLineEdit* SpacingEdit = nullptr;
  // Below the map: the maxima, and the figures at the points with the zones' verdicts.
  QTabWidget* ResultTabs = nullptr;
  QTableWidget* PointResultsGrid = nullptr;
  TStringGrid* VerdictGrid = nullptr;
  QPushButton* ReportButton = nullptr;

  void CalculateClick();
  void ExportClick();
  void CloseClick();
  void AbortClick();
  void AddSourceClick();
  void RemoveSourceClick();
  void FromPassClick();
  void AddGroupClick();
  void RemoveGroupClick();
  void AddPointClick();
  void RemovePointClick();
  void AddZoneClick();
  void RemoveZoneClick();
  void PointModeClick();
  void VertexModeClick();
  void ReportClick();
  // The click mode ends: by Esc, by its button again, or by the other mode's.
  void EndClickMode();

  // The three exports of the field shown; each fails with "Unable to write to <path>" and
  // leaves no file.
  void ExportPng(const QString& path);
  void ExportPdf(const QString& path);
  void ExportCsv(const QString& path);

  // What hands over the emission window's last complete pass, or nothing before one; the
  // application sets it, so that the map knows nothing of that window.
  using PassReader = std::function<std::optional<PassEmissions>()>;
  void SetPassReader(PassReader reader) { passReader_ = std::move(reader); }

  bool Calculating() const { return run_ != nullptr; }
  const std::optional<MapOutcome>& Outcome() const { return outcome_; }
  // The field of the outcome on show, its place in the outcome's fields.
  std::optional<std::size_t> ShownField() const;
  // What the fields hold now, or a failure naming the first that cannot be read.
  MapSettings SettingsInFields() const;

 protected:
  void FormShow() override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Run;
  // A cell being typed: its text so far stands in for its content.
  struct Typed {
    const QTableWidget* grid = nullptr;
    int row = -1;
    int column = -1;
    QString text;
  };

  // The controls, group by group, in the order of the tab chain.
  QScrollArea* BuildSidePanel();
  QLayout* BuildShownRow(QWidget* parent);
  QWidget* BuildSourcesPage();
  QWidget* BuildEmissionsPage();
  QWidget* BuildBackgroundPage();
  QWidget* BuildPlacesPage();
  QGroupBox* BuildWeatherBox(QWidget* panel);
  QGroupBox* BuildWindBox(QWidget* panel);
  QGroupBox* BuildGridBox(QWidget* panel);
  QLayout* BuildCommandButtons(QWidget* panel);
  void BuildResults();
  // The map with what is shown above it and the maxima below it on the left, the side
  // panel on the right; returns the window's layout.
  QLayout* Arrange(QScrollArea* side);
  void ConnectHandlers();
  // The grid's cells are checked at every keystroke; the kind column's are chosen from a list.
  void CheckAsTyped(QTableWidget* grid, int kindColumn = -1, const QStringList& kinds = {});
  void LoadPlan();
  void ReadStore();

  void Fill(const MapSettings& settings);
  void FillSources(const std::vector<SiteSource>& sources);
  void FillSourceRow(int row, const SiteSource& source);
  void FillGroupRow(int row, const SummationGroup& group);
  // The pollutants' names where the tables and the lists show them, and their ПДК.
  void ShowPollutants();
  // The cells that do not count for a row's kind are greyed and cannot be typed into.
  void ShowKind(int row);
  void ShowWholeName(int row);
  QString CellText(const QTableWidget* grid, int row, int column, const Typed& typed) const;
  void CheckCells();
  // The same while a cell is being typed. The tables, then the fields: the first problem
  // shows, and "Рассчитать" waits until none is left.
  void CheckCellsTyping(const Typed& typed);
  // A cell changed: a name is kept without the blanks around it, in the table as in the
  // file, and goes to the emission table's row; a kind greys the cells it does not use.
  void CellChanged(int row, int column);
  // A direction outside 0–360° shows as the direction it is taken for.
  void ShowDirectionWithin360();
  // The table's sources on the plan, as far as their places can be read.
  void ShowTableSources();
  void SourceDragged(int source, double x, double y);
  void AddPointAt(PlanPoint at);
  void StartClickMode(QPushButton* button, const QString& what);
  // A click on the map in the point or the vertex mode.
  void PlanClicked(double x, double y);
  void FillPlaces(const AssessmentPlaces& places);
  void FillPointRow(int row, const MapPoint& point);
  void FillZoneRow(int row, const MapZone& zone);
  // The places of the tables, their cells taken to read.
  AssessmentPlaces PlacesRead(const Typed& typed) const;
  // The places of the tables, or a failure naming the first cell that cannot be read.
  AssessmentPlaces PlacesInFields() const;
  // The first problem of the points and zones tables and the spacing, or nothing.
  std::optional<std::string> PlacesCellProblem(const Typed& typed) const;
  // The zones and the points on the plan, as far as the tables read; after a calculation
  // the points calculated, each coloured by its largest share.
  void ShowTablePlaces();
  void ShowPointResults();
  PlanPoint Star() const;

  // What the list of what is shown holds: before a calculation every pollutant and the
  // table's groups, after one the fields calculated.
  void ListShown(int pollutant, int group);
  // The same with what is chosen now.
  void ListShownAgain();
  void ShowField();
  void ShowMaxima();
  QString ResultText(std::size_t field) const;

  void PollRun();
  void Finish(MapOutcome outcome);
  void StopRun();
  // The controls as they are between calculations, once the run has gone.
  void ShowIdle();
  void ShowStopped();
  void ShowPointer(double x, double y);
  // What the exports say beside the map.
  MapReport Report() const;

  QImage plan_;
  QString planNotice_;
  QString fileNotice_;
  StorePollutants store_;
  PollutantValues second_;  // the site's second emissions in the store
  std::unique_ptr<Run> run_;
  QTimer poll_;
  std::optional<MapOutcome> outcome_;
  MapSettings used_;  // what the shown map was calculated from
  QString resultText_;
  QString tookText_;
  QString exportFolder_;  // where the last export went in this run
  QString reportFolder_;  // where the last report went in this run
  PassReader passReader_;
  ReportDetails report_;  // the report dialog's fields as last typed
  QShortcut* escape_ = nullptr;  // ends the click mode
};

}  // namespace mirtal
