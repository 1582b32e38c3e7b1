#pragma once

// mirtal-karta as one process of an MPI job (mpirun, srun): the processes share out the
// map's blocks of nodes as each asks for more, and the first of them (rank 0) adds them up
// and writes what one process alone writes, byte for byte. It sits in a module of its own
// beside the command, mirtal_karta_mpi.so, which alone links the MPI library: loaded only
// under a launcher, so that a run without one pays nothing for it.

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "map/assessment_report.h"

namespace mirtal {

// Whether an MPI launcher started this process: its environment names the job.
inline bool LaunchedByMpi() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"})
    if (std::getenv(name)) return true;
  return false;
}

// RunKarta within the job: rank 0 reads, hands out the blocks, works its share, adds up
// and writes; the others read the same files, work what they are handed and print nothing
// unless they fail; the report's PDF, rank 0's, through `pdf`. Returns the process's exit
// status, as RunKarta's.
int RunKartaMpi(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const ReportPdfWriter& pdf = {});

// The module's one export: RunKartaMpi.
using KartaMpiEntry = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&,
                              const ReportPdfWriter&);
inline constexpr const char* kKartaMpiEntry = "mirtal_karta_mpi";

}  // namespace mirtal
