#include "platform/memory.h"

#include <malloc.h>

namespace veldra::platform {

void TuneAllocatorForLargeBuffers() {
  // A fixed threshold also stops glibc from raising it after each large free,
  // which would keep later bodies in the heap for good.
  (void)mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

void ReleaseFreeMemory() { (void)malloc_trim(0); }

}  // namespace veldra::platform
