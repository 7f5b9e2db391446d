/*
 * Caps glibc's malloc at two arenas, shared by all threads.
 */
#include "app/memorytuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void limitHeapArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}
