#pragma once

namespace quirel {

// Sets the heap up for a process that assembles pages of megabytes: freed
// memory is kept, and the heap is reserved and backed by huge pages. Call
// once, first thing, before other threads start.
void prepareHeap();

// Hands the memory freed so far back to the system, which the heap as set
// up above keeps: for when one large buffer takes over what many smaller
// ones held, and both would otherwise count at once.
void releaseFreedMemory();

}  // namespace quirel
