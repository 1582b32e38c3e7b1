#pragma once

// mirtal-karta as one process of an MPI job (mpirun, srun): the processes share out the
// map's blocks of nodes as each asks for more, and the first of them (rank 0) adds them up
// and writes what one process alone writes, byte for byte.

#include <ostream>
#include <string>
#include <vector>

namespace mirtal {

// Whether an MPI launcher started this process: its environment names the job.
bool LaunchedByMpi();

// RunKarta within the job: rank 0 reads, hands out the blocks, works its share, adds up
// and writes; the others read the same files, work what they are handed and print nothing
// unless they fail. Returns the process's exit status, as RunKarta's.
int RunKartaMpi(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mirtal
