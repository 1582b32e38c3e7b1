#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mirtal {

class IniFile;

inline constexpr int kInputRows = 6;
inline constexpr int kResultRows = 4;

// Source 1, the window's initial state; its texts are built in, not in the source table.
inline constexpr const char* kSource1Title =
    "Источник №1. Выгрузка гипсового камня из автомашин на строительную площадку";
inline constexpr std::array<const char*, 3> kSource1Captions = {
    "Концентрация загрязненного воздуха (г/м3)", "Объем загрязненного воздуха (м3/сек)",
    "Время работы (час/год)"};
inline constexpr std::array<const char*, 3> kSource1Presets = {"0,185", "1,85", "2000"};
inline constexpr std::array<const char*, 2> kSource1ResultCaptions = {"Секудный выброс пыли",
                                                                      "Годовой выброс пыли"};

// Result captions that source 7's Calculate puts up for its two pollutants.
inline constexpr std::array<const char*, 4> kSource7ResultCaptions = {
    "Секундный выброс оксида углерода", "Годовой выброс оксида углерода",
    "Секундный выброс оксида азота", "Годовой выброс оксида азота"};

// How Next puts source n (2 to 18) on the window.
struct SourceLayout {
  int inputRows = 0;  // input rows 1 .. inputRows are shown, the others hidden
  // Captions for result rows 1.. (2 or 4 of them); empty: the captions stand as they are.
  std::vector<const char*> resultCaptions;
  bool showRows3And4 = false;
  bool emptyRows3And4 = false;  // Edit9 and Edit10 still hold an earlier source's results
};

const SourceLayout& LayoutOfSource(int source);

// The texts of source n read from the source table, key by key, as they are now.
struct SourceTexts {
  std::string title;
  std::vector<std::string> captions;  // one per shown input row
  std::vector<std::string> presets;
};

SourceTexts ReadSourceTexts(const IniFile& table, int source);

}  // namespace mirtal
