// Any texts -> the test ticket as a one-page PDF, or its clear failure. The input holds the
// texts separated by NUL bytes; printing is never started.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz_input.h"
#include "platform/error_log.h"
#include "platform/paths.h"
#include "ticket/ticket_commands.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
  kiosk::platform::Paths paths = kiosk::platform::default_paths();
  Setup() {
    char pattern[] = "/tmp/kiosk-ticket-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    paths.temp_folder = pattern;
    kiosk::platform::set_log_sink([](std::string_view) {});
  }
  ~Setup() { fs::remove_all(paths.temp_folder); }
};

const Setup& setup() {
  static const Setup instance;
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = kiosk::fuzzing::expand_input(data, size);
  std::vector<std::string> texts;
  std::size_t start = 0;
  for (std::size_t end; (end = input.find('\0', start)) != std::string::npos; start = end + 1)
    texts.push_back(input.substr(start, end - start));
  texts.push_back(input.substr(start));

  const fs::path pdf = fs::path(setup().paths.temp_folder) / "test.pdf";
  fs::remove(pdf);
  bool started = false;
  const auto outcome =
      kiosk::ticket::test_ticket(texts, setup().paths, [&](const std::string&, const std::vector<std::string>&) {
        started = true;
        return kiosk::platform::Result<long>{1L};
      });
  if (!outcome.ok()) {
    // The clear failure: a text, and nothing printed.
    if (outcome.json().size() < 3 || started) std::abort();
    return 0;
  }
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!started || bytes.rfind("%PDF-", 0) != 0 || bytes.find("/Count 1\n") == std::string::npos) std::abort();
  return 0;
}
