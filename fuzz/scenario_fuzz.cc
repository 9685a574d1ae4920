// Any scenario file -> a scenario, or a readable refusal (std::runtime_error); nothing else may
// escape the simulator's reader.
#include <cstdlib>
#include <stdexcept>

#include "fuzz_input.h"
#include "scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = kiosk::fuzzing::expand_input(data, size);
  try {
    (void)kiosk::simulator::parse_scenario(text);
  } catch (const std::runtime_error& refused) {
    if (std::string(refused.what()).empty()) std::abort();
  }
  return 0;
}
