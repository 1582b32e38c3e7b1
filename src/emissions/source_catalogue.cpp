#include "emissions/source_catalogue.h"

#include <string>

#include "core/error.h"
#include "core/numbers.h"
#include "store/ini_file.h"

namespace mirtal {
namespace {

const std::array<SourceLayout, 19> kLayouts = [] {
  std::array<SourceLayout, 19> l{};
  const int rows[19] = {0, 3, 2, 4, 4, 4, 5, 3, 4, 3, 4, 3, 3, 3, 3, 3, 3, 4, 2};
  for (int n = 1; n <= 18; ++n) l[n].inputRows = rows[n];
  l[8].resultCaptions = {"Секундный выброс пыли", "Годовой выброс пыли"};
  l[8].emptyRows3And4 = true;
  l[13].resultCaptions = {"Фрезерный станок", "Заточной станок", "Сверлильный станок",
                          "Токарный станок"};
  l[13].showRows3And4 = true;
  l[14].resultCaptions = {"Циркулярный станок", "Фуговальный станок", "Рейсмусный станок",
                          "Фрезерный станок"};
  l[14].showRows3And4 = true;
  l[14].emptyRows3And4 = true;
  l[15].resultCaptions = {"Секундный выброс цементной пыли", "Годовой выброс цементной пыли"};
  l[15].emptyRows3And4 = true;
  l[16].resultCaptions = {"Секундный выброс абразивно-металлической пыли",
                          "Годовой выброс абразивно-металлической пыли"};
  l[17].resultCaptions = {
      "Секундный выброс углеводородов (бензин)", "Секундный выброс углеводородов (дизтопливо)",
      "Годовой выброс углеводородов (бензин)", "Годовой выброс углеводородов (дизтопливо)"};
  l[17].showRows3And4 = true;
  l[18].resultCaptions = {"Секундный выброс углеводородов", "Годовой выброс углеводородов"};
  return l;
}();

}  // namespace

const SourceLayout& LayoutOfSource(int source) {
  if (source < 1 || source > 18) throw Error("No emission source " + std::to_string(source));
  return kLayouts[static_cast<std::size_t>(source)];
}

SourceTexts ReadSourceTexts(const IniFile& table, int source) {
  const SourceLayout& layout = LayoutOfSource(source);
  // Source n is described by the section named after n - 1.
  const std::string section = IntegerText(source - 1);
  SourceTexts texts;
  texts.title = table.Read(section, "1");
  for (int k = 1; k <= layout.inputRows; ++k) {
    const std::string row = IntegerText(k);
    texts.captions.push_back(table.Read(section, row + "-1"));
    texts.presets.push_back(table.Read(section, row + "-2"));
  }
  return texts;
}

}  // namespace mirtal
