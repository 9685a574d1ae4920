// How long test_ticket takes to build and write its PDF, and how big the file is, beside an
// empty PDF page of the same size written by cairo in the same run. Printing is not started.
//   ticket_bench [runs]   (default 50)
#include <cairo-pdf.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/error_log.h"
#include "platform/paths.h"
#include "ticket/font_family.h"
#include "ticket/pdf_render.h"
#include "ticket/ticket_commands.h"
#include "ticket/ticket_document.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using kiosk::ticket::mm_to_pt;

// Times each call by itself and returns the middle of the sorted times, so a few slow runs barely
// move the result. With 50 runs that is index 25, the 26th shortest. At least one run is required,
// since an empty list has no element to index.
double median_ms(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, so "abc" and "-3" both become one run, which keeps
  // the index in median_ms valid.
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
  char folder_template[] = "/tmp/kiosk-ticket-bench-XXXXXX";
  if (!::mkdtemp(folder_template)) return 1;
  fs::path folder = folder_template;
  kiosk::platform::Paths paths = kiosk::platform::default_paths();
  paths.temp_folder = folder.string();
  kiosk::platform::set_log_sink([](std::string_view) {});
  const std::vector<std::string> data = {"Le Petit Bistrot", "12 rue de la Paix, 75002 Paris", "14/12/2025",
                                         "09:26:00"};
  // Stands in for the program starter and reports success at once, so only building and writing
  // are timed.
  auto no_start = [](const std::string&, const std::vector<std::string>&, const std::string&) {
    return kiosk::platform::Result<long>(1L);
  };

  bool ok = true;
  // The call stands to the left of "&& ok" so that it runs every time. The other way round, one
  // failure would short-circuit the remaining runs and the median would time nothing.
  double ticket = median_ms(runs, [&] { ok = kiosk::ticket::test_ticket(data, paths, no_start).ok() && ok; });
  uintmax_t ticket_size = fs::file_size(folder / "test.pdf");
  // The Linux route also draws the copy cut to the content that lp reads.
  std::size_t cut_size = 0;
  // Keeps only the size of what would be piped to the program. Each run overwrites it, so the last
  // run's size is printed.
  auto no_lp = [&](const kiosk::platform::ProgramCall& call) {
    cut_size = call.input.size();
    return kiosk::platform::Result<kiosk::platform::Finished>(kiosk::platform::Finished{});
  };
  double with_cut = median_ms(
      runs, [&] { ok = kiosk::ticket::test_ticket(data, paths, kiosk::platform::ProgramRunner(no_lp)).ok() && ok; });

  double fonts = median_ms(
      runs, [&] { ok = kiosk::ticket::FontFamily::load(paths.fonts_folder, kiosk::ticket::kTicketFamily).ok() && ok; });

  fs::path empty_file = folder / "empty.pdf";
  // Finishing the surface completes the file, so the write falls inside the timed work, as it does
  // for the ticket.
  double empty = median_ms(runs, [&] {
    cairo_surface_t* surface =
        cairo_pdf_surface_create(empty_file.c_str(), mm_to_pt(kiosk::ticket::kTicketPage.width_mm),
                                 mm_to_pt(kiosk::ticket::kTicketPage.height_mm));
    cairo_t* cr = cairo_create(surface);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
  });
  uintmax_t empty_size = fs::file_size(empty_file);
  // Both file sizes are read by now, and removing the folder before the check cleans up after a
  // failed run too.
  fs::remove_all(folder);
  if (!ok) {
    std::fprintf(stderr, "the ticket could not be built\n");
    return 1;
  }

  std::printf("test ticket, %d runs (printing not started)\n", runs);
  std::printf("  %-38s %8.2f ms median   target <= 20 ms\n", "build + write test.pdf", ticket);
  std::printf("  %-38s %8.2f ms median   (part of the above)\n", "  of which: load the four fonts", fonts);
  std::printf("  %-38s %8.2f ms median   (Linux)\n", "the same + the copy cut for lp", with_cut);
  std::printf("  %-38s %8.2f ms median   baseline\n", "cairo: empty page of the same size", empty);
  // Dividing by 1024.0 keeps the fraction: 1536 bytes print as 1.5 KB.
  std::printf("  %-38s %8.1f KB          target <= 60 KB\n", "test.pdf size", ticket_size / 1024.0);
  std::printf("  %-38s %8.1f KB\n", "the copy cut for lp, size", cut_size / 1024.0);
  std::printf("  %-38s %8.1f KB          baseline\n", "empty page size", empty_size / 1024.0);
  return 0;
}
