#include "app/linux_startup.h"

#include <malloc.h>

#include <fontconfig/fontconfig.h>

void WarmUpFontConfiguration() { FcInit(); }

void ShareOneHeap() { mallopt(M_ARENA_MAX, 1); }

void ReturnFreedMemory() { malloc_trim(0); }
