// Any texts -> the test ticket as a one-page PDF, or its clear failure. The input holds the
// texts separated by NUL bytes. What does not depend on the input is made once: the font
// family (one font map for the whole run, as one ticket's command would load it) and the
// temporary folder; the texts then go through the command's own steps, the document, its
// layout and the PDF, and the command itself for the texts it refuses before loading fonts.
#include <fontconfig/fontconfig.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fuzz_input.h"
#include "platform/error_log.h"
#include "platform/paths.h"
#include "ticket/font_family.h"
#include "ticket/pdf_render.h"
#include "ticket/ticket_commands.h"
#include "ticket/ticket_document.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
  kiosk::platform::Paths paths = kiosk::platform::default_paths();
  std::unique_ptr<kiosk::ticket::FontFamily> family;
  Setup() {
    char pattern[] = "/tmp/kiosk-ticket-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    paths.temp_folder = pattern;
    kiosk::platform::set_log_sink([](std::string_view) {});
    auto loaded = kiosk::ticket::FontFamily::load(paths.fonts_folder, kiosk::ticket::kTicketFamily);
    if (!loaded) std::abort();
    family = std::move(*loaded);
  }
  ~Setup() { fs::remove_all(paths.temp_folder); }
};

const Setup& setup() {
  static const Setup instance;
  return instance;
}

}  // namespace

// A ticket allocates 2 to 14 MB (texts at their length cap), 4 MB on average over a campaign.
// ASan's default quarantine (256 MB) keeps some 60 tickets' freed blocks poisoned, and cycling
// that much memory cost half of each input's time in page faults and cache misses. 32 MB still
// keeps every block even the largest ticket frees poisoned until the ticket is done.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

// Made before the first input, so what the fonts keep is not taken for that input's leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  {
    // fontconfig's default configuration, which pango would load on its own thread and keep for
    // good. Loaded here with leak checks off, the harness needs no full malloc stacks (fontconfig
    // keeps no frame pointers) for a suppression to name it: full stacks made each input 10 times
    // slower.
    __lsan::ScopedDisabler kept_for_good;
    if (!FcInit()) std::abort();
  }
  (void)setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = kiosk::fuzzing::expand_input(data, size);
  std::vector<std::string> texts;
  std::size_t start = 0;
  for (std::size_t end; (end = input.find('\0', start)) != std::string::npos; start = end + 1)
    texts.push_back(input.substr(start, end - start));
  texts.push_back(input.substr(start));

  if (texts.size() < 4) {
    // Refused before anything is built: a clear text, and nothing printed.
    bool started = false;
    const auto outcome = kiosk::ticket::test_ticket(
        texts, setup().paths, [&](const std::string&, const std::vector<std::string>&, const std::string&) {
          started = true;
          return kiosk::platform::Result<long>{1L};
        });
    if (outcome.ok() || outcome.json().size() < 3 || started) std::abort();
    return 0;
  }
  const auto ticket = kiosk::ticket::build_test_ticket(*setup().family, {texts[0], texts[1], texts[2], texts[3]});
  if (!ticket) {
    if (ticket.error().text.empty()) std::abort();
    return 0;
  }
  const auto pdf = kiosk::ticket::render_pdf(*ticket);
  if (!pdf || pdf->rfind("%PDF-", 0) != 0 || pdf->find("/Count 1\n") == std::string::npos) std::abort();
  return 0;
}
