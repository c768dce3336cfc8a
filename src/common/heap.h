#pragma once

namespace quirel {

// Sets the heap up for a process that assembles pages of megabytes: freed
// memory is kept, and the heap is reserved and backed by huge pages. Call
// once, first thing, before other threads start.
void prepareHeap();

}  // namespace quirel
