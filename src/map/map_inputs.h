#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/concentration_map.h"
#include "map/map_model.h"

namespace mirtal {

class IniFile;

// The source table's columns by their place. Their names keep to this scope; they stay plain
// numbers, as the table's column indices are.
struct SourceColumn {
  enum : int { kName, kKind, kX, kY, kH, kD, kW0, kTg, kLength, kWidth, kRotation };
};
inline constexpr int kSourceColumns = 11;
// The table's column titles, as the messages name them.
extern const std::array<const char*, kSourceColumns> kSourceColumnTitles;
// A source's numbers in the order of the columns from SourceColumn::kX on.
inline constexpr std::array<double SiteSource::*, kSourceColumns - SourceColumn::kX>
    kSourceNumbers{&SiteSource::X,  &SiteSource::Y,      &SiteSource::H,
                   &SiteSource::D,  &SiteSource::w0,     &SiteSource::Tg,
                   &SiteSource::length, &SiteSource::width, &SiteSource::rotation};

// Whether a column is read for a source of the kind. The others keep their figures, unread
// and unchecked, for when the kind changes back: a point source has no sides, an area source
// no mouth, and a cold one no gas temperature.
bool ColumnCounts(int column, SourceKind kind);

// The kind of its name in the table and the file, or nothing.
std::optional<SourceKind> KindNamed(std::string_view name);
const char* KindName(SourceKind kind);

// The summation group table's columns.
struct GroupColumn {
  enum : int { kName, kMembers };
};
inline constexpr int kGroupColumns = 2;
extern const std::array<const char*, kGroupColumns> kGroupColumnTitles;

// The highest u* a map scans up to, m/s.
inline constexpr double kMaxUStar = 50;
// How far from the plan's corner a source may lie, m: farther than the largest plan
// (100 m to the pixel) and the reach of the highest source.
inline constexpr double kCoordinateLimit = 100000;
// A coordinate nearer to 0 than this, but not 0, is a slip: its square vanishes beside
// the nodes' and the scan's bearings divide by it.
inline constexpr double kLeastCoordinate = 0.001;

// What the map takes of each pollutant from the results store: its name and its ПДК.
struct StorePollutants {
  PerPollutant<std::string> names;  // empty where the store has none
  PollutantValues pdk;              // mg/m³; 0 where the entry is missing or unusable
  // What is wrong with each ПДК entry, for the messages; empty where it is a ПДК.
  PerPollutant<std::string> pdkProblem;
};

// The names and ПДК of the store, its numbers read with the first of `separators` that
// reads them.
StorePollutants ReadStorePollutants(const IniFile& store, std::string_view separators);
// The pollutant's name, "вещество p" where the store has none.
std::string PollutantName(const StorePollutants& store, int pollutant);

// Everything a map is calculated from, once its fields have been read.
struct MapRequest {
  std::vector<SiteSource> sources;
  MapWeather weather;
  MapWind wind;
  double step = 5;
  std::vector<double> levels;  // shares of the ПДК
  PollutantValues background;  // mg/m³
  std::vector<SummationGroup> groups;
};

// The fields of the map window that hold one number each.
enum class MapField {
  kTv,
  kA,
  kEta,
  kF,
  kDirection,
  kSpeed,
  kUStar,
  kStep,
  kScale,
  kStarX,
  kStarY
};

// The field's name as the messages give it: "Температура воздуха Tv".
const char* FieldName(MapField field);

// The number a text holds, or nothing.
std::optional<double> NumberIn(std::string_view text, char separator);

// Whether the number's text in a file (15 significant digits) reads back as the number itself.
bool KeepsInFile(double v);

// The number a field holds; fails with a message naming the field when its text is none.
double FieldNumber(std::string_view field, std::string_view text, char separator);

// What is wrong with the value of a field, or nothing.
std::optional<std::string> FieldValueProblem(MapField field, double v);
// What is wrong with the text of a field, or nothing: no number, one that its file would not
// keep, or one out of the field's bounds.
std::optional<std::string> FieldProblem(MapField field, std::string_view text, char separator);
// The number of a field; fails with FieldProblem.
double FieldValue(MapField field, std::string_view text, char separator);

// What is wrong with a source's number in a column, an emission of a pollutant (g/s), a
// background (mg/m³) or a group's pollutants, said without the place it stands in
// ("должно быть от 1 до 500."), or nothing; a column that does not count for the kind is
// not checked, and the gas temperature is checked against the air's when there is one.
std::optional<std::string> SourceValueFault(int column, double v, SourceKind kind,
                                            std::optional<double> airTemperature);
std::optional<std::string> EmissionValueFault(int pollutant, double v,
                                              const StorePollutants& store);
std::optional<std::string> BackgroundValueFault(double v);
std::optional<std::string> MembersFault(const std::vector<int>& members,
                                        const StorePollutants& store);

// How many cells an area source's finest subdivision has under the settling coefficient F.
double AreaCells(const SiteSource& source, double F);
// What is wrong with an area source's size for its height and F, or nothing; said as the
// other faults are, without the place.
std::optional<std::string> AreaSizeFault(const SiteSource& source, double F);

// What is wrong with the text of one cell of the source table, or nothing, for a source of
// `kind`; the gas temperature is checked against the air's, `airTemperature`, when there is one.
std::optional<std::string> SourceCellProblem(int row, int column, std::string_view text,
                                             char separator, SourceKind kind,
                                             std::optional<double> airTemperature = std::nullopt);

// The emission table's title of a pollutant's column: "пыль гипсовая, г/с".
std::string EmissionTitle(const StorePollutants& store, int pollutant);
// What is wrong with the text of a source's emission of a pollutant, g/s, or nothing: no
// number, one out of bounds, or an emission of a pollutant the store has no ПДК for.
std::optional<std::string> EmissionCellProblem(int row, int pollutant, std::string_view text,
                                               char separator, const StorePollutants& store);
// What is wrong with the text of a pollutant's background, mg/m³, or nothing.
std::optional<std::string> BackgroundCellProblem(int pollutant, std::string_view text,
                                                 char separator, const StorePollutants& store);

// A group's pollutants as the table and the file write them: "2; 3".
std::string MembersText(const std::vector<int>& members);
// The pollutants of such a text, numbers apart by ";", "," or blanks, or nothing when one is
// not a whole number; `bad` then takes the first item that is not.
std::optional<std::vector<int>> MembersIn(std::string_view text, std::string* bad = nullptr);
// What is wrong with a cell of the group table, or nothing: a group with no pollutant, a
// number that is no pollutant, one given twice, or one without a ПДК in the store.
std::optional<std::string> GroupCellProblem(int row, int column, std::string_view text,
                                            const StorePollutants& store);

// A source's name as the table keeps it: without the blanks around it.
std::string SourceName(std::string_view typed);

// A direction outside 0–360° taken modulo 360, as its text shows it; one within stays as it is.
double DirectionWithin360(double degrees);

// The isoline levels as the field shows them: "0,05; 0,1; 0,2".
std::string LevelsText(const std::vector<double>& levels, char separator);
// The levels of such a text; fails with a message naming the field.
std::vector<double> ParseLevels(std::string_view text, char separator);
// What is wrong with the levels of such a text, or nothing.
std::optional<std::string> LevelsProblem(std::string_view text, char separator);
// The first item of such a text that is no number, with the levels before it; nothing when
// every item is one.
std::optional<std::string> BadLevel(std::string_view text, char separator,
                                    std::vector<double>* levels);

// The message for a table in which no source emits anything.
extern const char* const kNothingEmitted;

// What is wrong first with a request, table by table and field by field, or nothing.
std::optional<std::string> RequestProblem(const MapRequest& request, const StorePollutants& store);
// Fails with a message naming the first cell or field a map cannot be calculated from.
void CheckRequest(const MapRequest& request, const StorePollutants& store);

// The message for a step that would make too many nodes.
std::string TooManyNodes(double step, double nodes, char separator);

// What the calculation takes: the request's sources, weather, wind, background and groups
// with the store's ПДК, over the usual grid of a plan of width × height m, wide enough for the
// lines of the lowest level of every field to close; fails with TooManyNodes when its step
// is too fine.
SiteMapRequest SiteRequest(const MapRequest& request, const StorePollutants& store, double width,
                           double height, char separator);

}  // namespace mirtal
