#include "platform/memory.h"

#include <malloc.h>

namespace veldra::platform {

// The Windows heap already serves large blocks straight from the system and
// gives them back when freed: nothing to tune.
void TuneAllocatorForLargeBuffers() {}

// Gives the heap's free pages back (the low-fragmentation heap keeps them
// otherwise).
void ReleaseFreeMemory() { (void)_heapmin(); }

}  // namespace veldra::platform
