// libFuzzer's own mutations, then the repeat count held small for all but one mutant in
// kFullSizeOdds (see fuzz_input.h). Linked into the harnesses that read the repeat form.
#include <random>

#include "fuzz_input.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  std::minstd_rand random(seed);
  if (random() % kiosk::fuzzing::kFullSizeOdds != 0) kiosk::fuzzing::keep_repeat_small(data, size);
  return size;
}
