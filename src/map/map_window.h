#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "map/concentration_map.h"
#include "map/map_settings.h"
#include "map/plan_view.h"
#include "platform/form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTableWidget;

namespace mirtal {

struct MapReport;

// A finished map: the field with its isolines and what it was calculated for.
struct MapOutcome {
  ConcentrationField field;
  std::vector<MapLevel> levels;  // with their lines
  double pdk = 0;
  double seconds = 0;
};

// Карта приземных концентраций: the field of the site's sources over every wind, with
// isolines in shares of the ПДК over the site plan.
class MapWindow final : public TForm {
  Q_OBJECT

 public:
  explicit MapWindow(QWidget* parent = nullptr);
  ~MapWindow() override;
  MapWindow(const MapWindow&) = delete;
  MapWindow& operator=(const MapWindow&) = delete;

  PlanView* MapView = nullptr;
  QComboBox* PollutantBox = nullptr;
  QTableWidget* SourcesGrid = nullptr;
  QPushButton* AddSourceButton = nullptr;
  QPushButton* RemoveSourceButton = nullptr;
  QLabel* ShareSumLabel = nullptr;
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
  QProgressBar* ProgressBar = nullptr;
  QPushButton* AbortButton = nullptr;
  QLabel* StatusLabel = nullptr;

  void CalculateClick();
  void ExportClick();
  void CloseClick();
  void AbortClick();
  void AddSourceClick();
  void RemoveSourceClick();

  // The three exports; each fails with "Unable to write to <path>" and leaves no file.
  void ExportPng(const QString& path);
  void ExportPdf(const QString& path);
  void ExportCsv(const QString& path);

  bool Calculating() const { return run_ != nullptr; }
  const std::optional<MapOutcome>& Outcome() const { return outcome_; }
  // What the fields hold now, or a failure naming the first that cannot be read.
  MapSettings SettingsInFields() const;

 protected:
  void FormShow() override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Run;

  // The controls, group by group, in the order of the tab chain.
  QScrollArea* BuildSidePanel();
  QLayout* BuildPollutantRow(QWidget* panel);
  QGroupBox* BuildSourcesBox(QWidget* panel);
  QGroupBox* BuildWeatherBox(QWidget* panel);
  QGroupBox* BuildWindBox(QWidget* panel);
  QGroupBox* BuildGridBox(QWidget* panel);
  QLayout* BuildCommandButtons(QWidget* panel);
  void BuildProgressAndStatus();
  // The map on the left with its result, progress and status lines, the side panel on the
  // right; returns the window's layout.
  QLayout* Arrange(QScrollArea* side);
  void ConnectHandlers();
  void LoadPlan();

  void Fill(const MapSettings& settings);
  void FillSourceRow(int row, const MapSourceRow& source);
  void CheckCells();
  // The same while a cell is being typed: its text so far stands in for its content. The
  // cells, then the fields: the first problem shows, and "Рассчитать" waits until none is left.
  void CheckCellsTyping(int typedRow, int typedColumn, const QString& typed);
  // A name is kept without the blanks around it, in the table as in the file.
  void TrimName(int row, int column);
  // A direction outside 0–360° shows as the direction it is taken for.
  void ShowDirectionWithin360();
  void ShowPlanAndSources(const MapSettings& settings);
  void PollRun();
  void Finish(MapOutcome outcome);
  void StopRun();
  // The controls as they are between calculations, once the run has gone.
  void ShowIdle();
  void ShowStopped();
  void ShowPointer(double x, double y);
  QString PollutantName() const;
  // What the exports say beside the map.
  MapReport Report() const;

  QImage plan_;
  QString planNotice_;
  QString fileNotice_;
  std::unique_ptr<Run> run_;
  QTimer poll_;
  std::optional<MapOutcome> outcome_;
  MapSettings used_;  // what the shown map was calculated from
  QString usedPollutant_;
  QString resultText_;
  QString exportFolder_;  // where the last export went in this run
};

}  // namespace mirtal
