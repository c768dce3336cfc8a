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

// Ends the process with `status` once the run is done and its output
// flushed, without freeing what it still holds piece by piece: the system
// takes the heap back whole. Builds with a leak checker end normally, so that
// it still sees what is left.
[[noreturn]] void exitWithoutFreeing(int status);

}  // namespace quirel
