#include "store/fault.h"

namespace mirtal {

void RaiseFault(const char* message) { throw Error(message); }

}  // namespace mirtal
