#pragma once

namespace mirtal {

// While a write of the store waits for another copy of the program to let it go, the
// windows go on painting: between its tries the events that are not the user's input
// (painting, exposure, timers) are handled on the thread of the windows. Input waits
// until the write is over, so no handler starts inside another.
void PaintWhileTheStoreWaits();

}  // namespace mirtal
