// Coverage feedback for the fuzzing runtime from GCC's instrumentation.
// GCC calls __sanitizer_cov_trace_pc at every basic block; the runtime no
// longer reads that hook (its own copy is weakened when the fuzz build copies
// the runtime), so the block's address is hashed here into a table of 8-bit
// counters that the runtime registers like the counters clang would emit.
#include <cstddef>
#include <cstdint>

extern "C" {
void __sanitizer_cov_8bit_counters_init(std::uint8_t* begin, std::uint8_t* end);
void __sanitizer_cov_pcs_init(const std::uintptr_t* begin, const std::uintptr_t* end);
}

namespace {

constexpr int slotBits = 18;
constexpr std::size_t slots = std::size_t{1} << slotBits;
std::uint8_t counters[slots];
// One (pc, flags) pair per counter; the "pc" is the slot, as blocks share slots.
std::uintptr_t pcTable[2 * slots];

__attribute__((constructor)) void registerCounters() {
  for (std::size_t i = 0; i < slots; ++i) pcTable[2 * i] = i + 1;
  __sanitizer_cov_8bit_counters_init(counters, counters + slots);
  __sanitizer_cov_pcs_init(pcTable, pcTable + 2 * slots);
}

}  // namespace

extern "C" {

__attribute__((no_sanitize("address", "undefined"))) void __sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  ++counters[(pc * 0x9E3779B97F4A7C15ull) >> (64 - slotBits)];
}

// GCC also traces float and double comparisons, which the runtime has no hooks for.
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}
