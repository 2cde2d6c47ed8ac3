/*
 * Asks glibc's allocator to release free heap memory; does nothing elsewhere.
 */
#include "platform/system/Memory.h"

#include <malloc.h>

namespace Platform {

void ReturnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Platform
