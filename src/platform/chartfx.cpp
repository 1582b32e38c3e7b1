#include "platform/chartfx.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QVBoxLayout>

#include <string>

#include "core/error.h"
#include "core/numbers.h"
#include "platform/chart_backend.h"
#include "platform/fonts.h"

namespace mirtal {

namespace {

// Point indexes are 16-bit on the control's interface.
constexpr int kMaxPoints = 32767;
constexpr int kMaxSeries = 32767;

}  // namespace

TChartfx::TChartfx(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

TChartfx::~TChartfx() = default;

namespace {

// The chart module lies beside the executable; a program run from the build tree
// finds it where it was built. It stays loaded to the end of the run.
CreateChartBackend LoadChartModule() {
  static CreateChartBackend create = nullptr;
  if (create) return create;
  QString problem;
  for (const QString& path :
       {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("mirtal_chart")),
        QStringLiteral(MIRTAL_CHART_MODULE)}) {
    QLibrary module(path);
    create = reinterpret_cast<CreateChartBackend>(module.resolve(kChartBackendEntry));
    if (create) return create;
    if (problem.isEmpty()) problem = module.errorString();
  }
  throw Error("Cannot load the chart: " + problem.toStdString());
}

}  // namespace

// The chart is built at its first use: it is costly, and start-up creates the
// diagram window long before anyone opens it.
ChartBackend& TChartfx::Backend() const {
  if (!backend_) backend_.reset(LoadChartModule()(const_cast<TChartfx*>(this)));
  return *backend_;
}

QCustomPlot* TChartfx::Chart() const { return Backend().Chart(); }

void TChartfx::RequireKind(short kind) const {
  if (kind != kChartValues)
    throw Error("Chart data kind " + std::to_string(kind) + " is not supported");
}

int TChartfx::OpenDataEx(short kind, int series, int points) {
  RequireKind(kind);
  if (series < 1 || series > kMaxSeries || points < 0 || points > kMaxPoints)
    throw Error("Chart data of " + std::to_string(series) + " series of " + std::to_string(points) +
                " points cannot be opened");
  pending_ = QList<QList<double>>(series, QList<double>(points, 0.0));
  open_ = true;
  return 0;
}

void TChartfx::SetThisSerie(short series) { thisSerie_ = series; }

void TChartfx::SetValue(short index, double value) {
  if (!open_) throw Error("Chart data is not open");
  if (thisSerie_ < 0 || thisSerie_ >= pending_.size())
    throw Error("Chart series " + std::to_string(thisSerie_) + " is out of range");
  QList<double>& points = pending_[thisSerie_];
  if (index < 0 || index >= points.size())
    throw Error("Chart point " + std::to_string(index) + " is out of range");
  points[index] = value;
}

bool TChartfx::CloseData(short kind) {
  RequireKind(kind);
  if (!open_) throw Error("Chart data is not open");
  open_ = false;
  shown_ = std::move(pending_);
  pending_.clear();
  Draw();
  return true;
}

void TChartfx::SetPointColours(const QList<QColor>& colours) {
  colours_ = colours;
  if (!shown_.isEmpty()) Draw();
}

QList<double> TChartfx::Values(int series) const {
  if (series < 0 || series >= shown_.size()) return {};
  return shown_[series];
}

void TChartfx::Draw() {
  Backend().Draw(shown_, colours_, VclFont(QStringLiteral("MS Sans Serif"), 8), DecimalSeparator());
}

}  // namespace mirtal
