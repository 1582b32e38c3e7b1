#pragma once

// What start-up asks of Linux itself rather than of Qt. Each is safe on a thread that
// runs beside Qt's start, and before the application object exists: none touches Qt.
// Windows has no font configuration to read ahead and keeps its heaps its own way, so
// there they do nothing.
#ifdef _WIN32
inline void WarmUpFontConfiguration() {}
inline void ShareOneHeap() {}
inline void ReturnFreedMemory() {}
#else

// Reads the font configuration (fontconfig's files and caches), which the first text
// needs and which Qt would otherwise read on the main thread when the first text is
// measured.
void WarmUpFontConfiguration();

// Lets every thread allocate from the one heap of the main thread, before any other
// thread starts: the program's own work runs on one thread, and the helpers (the
// reading ahead, the toolkit's event reader and painters) allocate little, so a heap
// apiece for them would mostly hold memory they freed.
void ShareOneHeap();

// Gives back to the system the memory that start-up's reading ahead used and freed.
void ReturnFreedMemory();

#endif
