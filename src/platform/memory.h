#pragma once
// The allocator's side of "memory given back after a burst".

namespace veldra::platform {

// Large buffers (request bodies, answers) come straight from the system and
// go back to it when freed, instead of staying in the allocator's pools.
void TuneAllocatorForLargeBuffers();

// Hands the allocator's free memory back to the system.
void ReleaseFreeMemory();

}  // namespace veldra::platform
