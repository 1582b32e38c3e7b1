#include "summary/summary_report.h"

#include "core/error.h"
#include "core/numbers.h"
#include "hazard/hazard_category.h"

namespace mirtal {
namespace {

std::string NumberList(const std::vector<int>& numbers) {
  std::string list;
  for (const int n : numbers) {
    if (!list.empty()) list += ", ";
    list += IntegerText(n);
  }
  return list;
}

std::string ForPollutants(const std::vector<int>& numbers) {
  return (numbers.size() == 1 ? "вещества " : "веществ ") + NumberList(numbers);
}

// "Столбец «КОП» (раздел kop): нет данных для веществ 1, 2; итог не подсчитан."
std::string ColumnNote(const SummaryColumn& column, const std::vector<int>& absent,
                       const std::vector<std::pair<int, std::string>>& notNumbers, bool overflow,
                       bool totalLost) {
  std::vector<std::string> parts;
  if (absent.size() == kPollutantCount) parts.push_back("нет данных");
  else if (!absent.empty()) parts.push_back("нет данных для " + ForPollutants(absent));
  for (const auto& [pollutant, text] : notNumbers)
    parts.push_back("у вещества " + IntegerText(pollutant) + " не число «" + text + "»");
  if (overflow) parts.push_back("сумма слишком велика");
  if (totalLost) parts.push_back("итог не подсчитан");
  if (parts.empty()) return {};
  std::string note =
      "Столбец «" + TrimBlanks(column.header) + "» (раздел " + std::string(column.section) + "): ";
  for (std::size_t i = 0; i < parts.size(); ++i) note += (i ? "; " : "") + parts[i];
  return note + ".";
}

}  // namespace

std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

SummaryReport BuildSummaryReport(const IniFile& store, char separator, std::string generatedAt) {
  SummaryReport report;
  report.title = kReportTitle;
  report.generatedAt = std::move(generatedAt);
  for (std::size_t c = 0; c < kReportColumns; ++c) report.headers[c] = kSummaryColumns[c].header;
  report.cells = ReadSummaryCells(store);

  for (std::size_t c = 0; c < kReportColumns; ++c) {
    const SummaryColumn& column = kSummaryColumns[c];
    std::vector<int> absent;
    std::vector<std::pair<int, std::string>> notNumbers;
    StoredTotal total;
    bool overflow = false;
    for (int i = 1; i <= kPollutantCount; ++i) {
      const std::string& text = report.cells[static_cast<std::size_t>(i - 1)][c];
      if (text.empty()) {
        absent.push_back(i);
      } else if (column.summed) {
        try {
          total.Add(text, separator);
        } catch (const Error&) {
          // A text that is no number, or a sum beyond the range of a double.
          bool isNumber = true;
          try {
            TextToNumber(text, separator);
          } catch (const Error&) {
            isNumber = false;
          }
          if (isNumber) overflow = true;
          else notNumbers.emplace_back(i, text);
        }
      }
    }
    const bool complete = absent.empty() && notNumbers.empty() && !overflow;
    if (column.summed && complete) report.totals[c] = NumberText(total.Value(), separator);
    const std::string note =
        ColumnNote(column, absent, notNumbers, overflow, column.summed && !complete);
    if (!note.empty()) report.missingInTable.push_back(note);
    if (column.section == kKopSection) {
      if (complete) report.hazardSentence = HazardSentence(HazardClass(total.Value()));
      else
        report.missingBeyondTable.push_back(
            "Класс опасности не указан: в разделе kop нет всех восьми значений КОП.");
    }
  }

  std::vector<int> unsaved;
  for (int i = 1; i <= kPollutantCount; ++i) {
    std::string value = ReadEntry(store, kConcentrationSection, i);
    if (value.empty()) unsaved.push_back(i);
    else report.concentrations.push_back({i, ReadEntry(store, kNameSection, i), std::move(value)});
  }
  if (unsaved.size() == kPollutantCount)
    report.missingBeyondTable.push_back(
        "Концентрации (раздел kon) не сохранены ни для одного вещества.");
  else if (!unsaved.empty())
    report.missingBeyondTable.push_back("Концентрации (раздел kon) не сохранены для " +
                                        ForPollutants(unsaved) + ".");
  return report;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char ch : text) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + "\"";
}

std::string SummaryCsv(const SummaryReport& report) {
  const auto line = [](const std::array<std::string, kReportColumns>& fields) {
    std::string out;
    for (std::size_t c = 0; c < fields.size(); ++c) out += (c ? ";" : "") + CsvField(fields[c]);
    return out + "\r\n";
  };
  std::string csv = "\xEF\xBB\xBF";
  std::array<std::string, kReportColumns> header;
  for (std::size_t c = 0; c < kReportColumns; ++c) header[c] = TrimBlanks(report.headers[c]);
  csv += line(header);
  for (const auto& row : report.cells) csv += line(row);
  std::array<std::string, kReportColumns> totals;
  totals[0] = kReportTotalsCaption;
  for (std::size_t c = 1; c < kReportColumns; ++c) totals[c] = report.totals[c].value_or("");
  csv += line(totals);
  if (!report.missingInTable.empty()) {
    csv += "\r\n";
    for (const auto& note : report.missingInTable) csv += CsvField(note) + "\r\n";
  }
  return csv;
}

}  // namespace mirtal
