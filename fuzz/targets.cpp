// One fuzz target; FUZZ_ENTRY names its entry point in entry_points.h.
#include <cstddef>
#include <cstdint>

#include "entry_points.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quirel::fuzz::FUZZ_ENTRY(data, size);
  return 0;
}
