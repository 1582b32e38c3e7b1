#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "map/assessment_report.h"

namespace mirtal {

// The usage that --help prints.
extern const char* const kKartaUsage;

// The command-line map, mirtal-karta: computes the map of a settings file in the map's form
// with the ПДК and names of a results store, writes the CSV of every pollutant and group and
// prints a line of each one's maximum to `out`; a failure goes to `err`. `args` are the
// command's arguments after its name, as UTF-8. Returns the exit status: 0 when the map is
// written, 1 when a file is bad or cannot be written (then no output file is left), 2 when
// the arguments are.
// With --report, the assessment's three files go to a folder, the PDF through `pdf`, without
// which --report fails.
int RunKarta(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const ReportPdfWriter& pdf = {});

}  // namespace mirtal
