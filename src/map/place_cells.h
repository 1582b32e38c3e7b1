#pragma once

// The map window's tables of calculation points and zones as their cells read: the columns,
// the kinds by their names, a zone's vertices as one cell writes them, and what is wrong with
// a cell, in one message naming its row and column.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/map_points.h"
#include "map/plan.h"

namespace mirtal {

struct PointColumn {
  enum : int { kName, kX, kY, kKind };
};
inline constexpr int kPointColumns = 4;
extern const std::array<const char*, kPointColumns> kPointColumnTitles;

struct ZoneColumn {
  enum : int { kName, kKind, kVertices };
};
inline constexpr int kZoneColumns = 3;
extern const std::array<const char*, kZoneColumns> kZoneColumnTitles;

// The spacing of the boundary's points, m: from a metre to ten kilometres.
inline constexpr double kLeastSpacing = 1;
inline constexpr double kMostSpacing = 10000;

// The kinds' names as the tables show them.
const char* PointKindName(PointKind kind);
const char* ZoneKindName(ZoneKind kind);

// A zone's vertices as its cell writes them: "x y" pairs, m, apart by ";": "10 20; 30,5 20".
std::string VerticesText(const std::vector<PlanPoint>& vertices, char separator);
// The vertices of such a text, or nothing; `bad` then takes the first pair that is not two
// numbers.
std::optional<std::vector<PlanPoint>> VerticesIn(std::string_view text, char separator,
                                                 std::string* bad = nullptr);

// What is wrong with a cell of the points table or of the zones table, or nothing. A name
// may be anything; a place is checked as a source's is.
std::optional<std::string> PointCellProblem(int row, int column, std::string_view text,
                                            char separator);
std::optional<std::string> ZoneCellProblem(int row, int column, std::string_view text,
                                           char separator);
// What is wrong with the spacing field's text, or nothing.
std::optional<std::string> SpacingProblem(std::string_view text, char separator);

}  // namespace mirtal
