/*
 * Converts the text in the cells of the points and zones tables to values and back, and words the
 * message for a cell that cannot be taken. A check returns nothing for a good cell; otherwise it
 * gives one sentence that opens with the row, counted from 1, and the column's title.
 * ZoneCellProblem reads a zone's outline with VerticesIn itself, so the check and the reading
 * agree on what a pair is. Nothing is remembered between calls.
 */
#include "map/place_cells.h"

#include "core/numbers.h"
#include "map/map_inputs.h"

namespace mirtal {

// In the order of PointColumn's values, because PointCell picks the title by the column's number.
const std::array<const char*, kPointColumns> kPointColumnTitles = {"Название", "X, м", "Y, м",
                                                                   "Вид"};
const std::array<const char*, kZoneColumns> kZoneColumnTitles = {"Название", "Вид",
                                                                 "Вершины: x y; …, м"};

namespace {

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

std::string PointCell(int row, int column) {
  return "Точка " + std::to_string(row + 1) + ", " + Quoted(kPointColumnTitles[column]);
}

std::string ZoneCell(int row, int column) {
  return "Зона " + std::to_string(row + 1) + ", " + Quoted(kZoneColumnTitles[column]);
}

// What is wrong with a coordinate, said as a source's place is.
std::optional<std::string> PlaceFault(double v) {
  // Both x and y are checked as kX, so the two coordinates share one range.
  return SourceValueFault(SourceColumn::kX, v, SourceKind::kHotPoint, std::nullopt);
}

// A kind that is none of `names`, in the cell so named; nothing for one of them.
template <std::size_t N>
std::optional<std::string> KindProblem(const std::string& cell, std::string_view text,
                                       const std::array<const char*, N>& names) {
  // The names are gathered during the search, so a text that matches none can be answered with the
  // whole list. The match is exact, letter case and blanks included.
  std::string list;
  for (const char* name : names) {
    if (text == name) return std::nullopt;
    list += (list.empty() ? "" : ", ") + std::string(name);
  }
  return cell + ": " + Quoted(text) + " — нет такого вида (" + list + ").";
}

}  // namespace

// The enumerator's value is the index, so the names must stand in the enumerators' order.
const char* PointKindName(PointKind kind) { return kPointKindNames[static_cast<std::size_t>(kind)]; }
const char* ZoneKindName(ZoneKind kind) { return kZoneKindNames[static_cast<std::size_t>(kind)]; }

// No vertices give an empty text, which VerticesIn reads back as an empty list.
std::string VerticesText(const std::vector<PlanPoint>& vertices, char separator) {
  std::string text;
  for (const PlanPoint& p : vertices)
    text += (text.empty() ? "" : "; ") + NumberText(p.x, separator) + " " +
            NumberText(p.y, separator);
  return text;
}

// An empty text gives an empty list, not a failure, and the number of vertices is not checked.
// `bad` is written only on failure.
std::optional<std::vector<PlanPoint>> VerticesIn(std::string_view text, char separator,
                                                 std::string* bad) {
  std::vector<PlanPoint> vertices;
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string pair = Trimmed(text.substr(0, end));
    // Without a further ";" the rest must be made empty by hand: npos + 1 wraps to 0, and the same
    // text would be read again without end.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Empty pieces are passed over, so "10 20; " is one vertex.
    if (pair.empty()) continue;
    // The pair is already trimmed, so a blank found here has text on both sides; a lone "10" has
    // none and fails.
    const std::size_t blank = pair.find_first_of(" \t");
    const std::optional<double> x =
        blank == std::string::npos ? std::nullopt : NumberIn(pair.substr(0, blank), separator);
    const std::optional<double> y =
        blank == std::string::npos ? std::nullopt : NumberIn(Trimmed(pair.substr(blank)), separator);
    if (!x || !y) {
      if (bad) *bad = pair;
      return std::nullopt;
    }
    vertices.push_back({*x, *y});
  }
  return vertices;
}

std::optional<std::string> PointCellProblem(int row, int column, std::string_view text,
                                            char separator) {
  if (column == PointColumn::kName) return std::nullopt;
  if (column == PointColumn::kKind) return KindProblem(PointCell(row, column), text, kPointKindNames);
  const std::optional<double> v = NumberIn(text, separator);
  if (!v) return PointCell(row, column) + ": " + Quoted(text) + " — не число.";
  if (auto fault = PlaceFault(*v)) return PointCell(row, column) + ": " + *fault;
  return std::nullopt;
}

std::optional<std::string> ZoneCellProblem(int row, int column, std::string_view text,
                                           char separator) {
  if (column == ZoneColumn::kName) return std::nullopt;
  if (column == ZoneColumn::kKind) return KindProblem(ZoneCell(row, column), text, kZoneKindNames);
  std::string bad;
  const auto vertices = VerticesIn(text, separator, &bad);
  if (!vertices)
    return ZoneCell(row, column) + ": " + Quoted(bad) +
           " — не пара чисел «x y» (вершины разделяются «;»).";
  // Ranges are checked once the whole outline has been read; the first coordinate at fault is
  // named, x before y.
  for (const PlanPoint& p : *vertices)
    for (const double v : {p.x, p.y})
      if (auto fault = PlaceFault(v))
        return ZoneCell(row, column) + ": " + NumberText(v, separator) + " — " + *fault;
  return std::nullopt;
}

std::optional<std::string> SpacingProblem(std::string_view text, char separator) {
  const std::string field = "Шаг точек на границе СЗЗ";
  const std::optional<double> v = NumberIn(text, separator);
  if (!v) return field + ": " + Quoted(text) + " — не число.";
  // Written as "not within" so that a NaN, which fails both comparisons, is refused too. Both
  // limits themselves are accepted.
  if (!(*v >= kLeastSpacing && *v <= kMostSpacing))
    return field + ": должен быть от " + NumberText(kLeastSpacing, separator) + " до " +
           NumberText(kMostSpacing, separator) + " м.";
  return std::nullopt;
}

}  // namespace mirtal
