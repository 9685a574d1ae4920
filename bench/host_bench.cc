// How fast the command channel is in the real web view, each figure beside a floor measured in
// the same run from the same private scheme:
//   (a) a trivial command's round trip, against fetching a tiny asset;
//   (b) get_carrousel answers of about 1, 10 and 40 MB of Base64, against fetching the same JSON
//       text as an asset; with the peak memory of the largest delivery;
//   (c) cold start to the real page's first render, against a bare window showing an empty page.
// Needs an X display: bench/run-host-bench.sh starts one.
//   host_bench [cold-start runs] [all|trip|cold]   (default 11 and all; 0 skips the cold starts;
//   `trip`: the round trip (a) alone, `cold`: the cold starts alone)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <brotli/encode.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/dispatcher.h"
#include "host/web_host.h"
#include "images/image_commands.h"
#include "platform/error_log.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace kiosk::host {
// The real page's files; run_cold_child serves them for "page" and a one-file table for "empty".
extern const AssetTable kPageAssets;
}  // namespace kiosk::host

// Passed to posix_spawn, so a child sees the variables run_child has just set.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using kiosk::host::Outcome;

// Carries the run's folder from run_child to the child's main, which exits with 2 when it is not
// set.
constexpr char kBenchDirVariable[] = "KIOSK_HOST_BENCH_DIR";

// The steady clock is the system's monotonic one, shared by all processes, so the parent can
// subtract its own spawn time from the times a child prints.
int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Prints a child's last line and leaves at once. _Exit runs no destructors and flushes nothing, so
// both streams are flushed by hand first: stdout is a pipe here and would otherwise lose its
// buffered text.
[[noreturn]] void end_child(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

// ---- Assets made at run time, stored the way the page's own are (brotli) ----

class RuntimeAssets {
 public:
  // Compresses into a buffer of the worst-case size and then cuts it to the length used. The
  // unpacked length is stored beside the packed bytes because the table needs both.
  void add(std::string path, const std::string& bytes) {
    size_t bound = BrotliEncoderMaxCompressedSize(bytes.size());
    // The bound is 0 when it would not fit a size_t; the buffer then falls back to the input's
    // size plus 1024 bytes.
    std::string packed(bound ? bound : bytes.size() + 1024, '\0');
    size_t packed_size = packed.size();
    // Above 1 MiB the fastest useful setting keeps preparation short; the large floor assets are
    // tens of megabytes, the page's small files get quality 9.
    int quality = bytes.size() > (1 << 20) ? 1 : 9;
    // packed_size goes in as the buffer's capacity and comes out as the number of bytes written.
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), &packed_size,
                               reinterpret_cast<uint8_t*>(packed.data())))
      throw std::runtime_error("cannot compress " + path);
    packed.resize(packed_size);
    entries_.push_back({std::move(path), std::move(packed), bytes.size()});
  }

  // Rebuilds the rows from the entries on each call. They point at the packed bytes held here, so
  // this object must outlive the host that serves them; both children keep it in the function that
  // calls run().
  kiosk::host::AssetTable table() {
    table_.clear();
    for (const Entry& entry : entries_)
      table_.push_back(
          {entry.path, reinterpret_cast<const unsigned char*>(entry.packed.data()), entry.packed.size(), entry.size});
    return table_;
  }

 private:
  // `size` is the length before packing; the packed length is packed.size().
  struct Entry {
    std::string path;
    std::string packed;
    size_t size;
  };
  // A vector would move its entries when it grows, and a short string keeps its characters inside
  // the object, so views of it would be left dangling.
  std::deque<Entry> entries_;  // stable addresses for the table's views
  std::vector<kiosk::host::Asset> table_;
};

// Throws when the file cannot be opened; main catches that, prints the message and exits with 1.
std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// ---- Peak memory (VmHWM) of this process and of the web engine's processes it started ----

struct Process {
  pid_t pid;
  std::string name;
};

// Finds the direct children of this process by reading the parent id of each process in /proc.
// Grandchildren are not listed. In a bench child these are the web engine's processes; in the
// parent, whatever has been handed to it as subreaper.
std::vector<Process> engine_processes() {
  std::vector<Process> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    // Process folders have all-digit names; the rest of /proc is skipped.
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::ifstream status(entry.path() / "status");
    std::string line, comm;
    // A process can end during the scan. Its status file then yields no lines, the parent stays -1
    // and the entry is left out.
    pid_t parent = -1;
    while (std::getline(status, line)) {
      // The search starts after the five characters of "Name:", so the tab before the name is
      // dropped.
      if (line.rfind("Name:", 0) == 0) comm = line.substr(line.find_first_not_of(" \t", 5));
      if (line.rfind("PPid:", 0) == 0) parent = std::atoi(line.c_str() + 5);
    }
    if (parent == ::getpid()) found.push_back({std::atoi(name.c_str()), comm});
  }
  return found;
}

// The kB figure of the line starting with `field` in /proc/<pid>/<file>; -1 when there is none.
long proc_figure_kb(pid_t pid, const char* file, std::string_view field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  // On "VmHWM:    5120 kB" atol skips the blanks after the field and stops at the unit, giving
  // 5120. The field must include its colon.
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  return -1;
}

// The high-water mark of resident memory. It does not fall when memory is freed, so reset_peak has
// to come before the stretch being measured.
long peak_kb(pid_t pid) { return proc_figure_kb(pid, "status", "VmHWM:"); }

// Writing 5 to clear_refs makes the kernel lower the high-water mark to the memory resident at
// this moment.
void reset_peak(pid_t pid) {
  std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
  clear << "5";
}

// Proportional set size: each shared page counted once across the processes that map it.
long pss_kb(pid_t pid) { return proc_figure_kb(pid, "smaps_rollup", "Pss:"); }

// One figure (kB) of this process and of each engine process it started.
json per_process(long (*figure)(pid_t)) {
  // Keys are "ui" for this process and the kernel's process names for the others; the parent looks
  // the figures up by those same names.
  json out = {{"ui", figure(::getpid())}};
  for (const Process& process : engine_processes()) out[process.name] = figure(process.pid);
  return out;
}

// ---- Child: the channel benches (a) and (b) in one window ----

struct Size {
  // One answer to measure: base64_total is the Base64 length of all its images together, shared
  // equally among `images` files. The parent finds its targeted size by the label.
  std::string label;
  size_t base64_total;
  int images;
};

// CPU time of this thread: what a command costs apart from waiting for a busy machine's cores.
double thread_cpu_ms() {
  // Seconds and nanoseconds both become milliseconds: 0 s and 2,500,000 ns give 2.5. Work done on
  // other threads is not counted.
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The command itself, natively, against the memory floor: the same files read whole and their
// bytes copied into one buffer of the answer's size. Alternating runs; medians.
void time_native(const kiosk::images::ImageCommands& images, const fs::path& folder,
                 const std::vector<std::string>& names) {
  // An odd count, so index 21 / 2 = 10 of the sorted times is the exact middle.
  constexpr int kRuns = 21;
  std::vector<double> ours, floor;
  auto ms_since = [](Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  std::vector<double> ours_cpu;
  for (int i = 0; i < kRuns; ++i) {
    auto start = Clock::now();
    double cpu_start = thread_cpu_ms();
    Outcome answer = images.get_carrousel(names);
    ours.push_back(ms_since(start));
    ours_cpu.push_back(thread_cpu_ms() - cpu_start);
    size_t answer_size = answer.json().size();
    // Lets go of the large answer before the floor is timed, so the two do not hold their buffers
    // at the same time.
    answer = Outcome::null();

    start = Clock::now();
    std::string copy;
    // The order matters: reserve obtains the memory, the advice covers it while it is still
    // untouched, and resize then writes to it without allocating again.
    copy.reserve(answer_size);
    kiosk::platform::advise_large_buffer(copy.data(), copy.capacity());
    copy.resize(answer_size);
    size_t at = 0;
    for (const std::string& name : names) {
      // An unreadable file is left out of the copy and the run goes on.
      kiosk::platform::Result<std::string> read = kiosk::platform::read_whole_file((folder / name).string());
      if (!read) continue;
      // Copies no more than the room left. The raw bytes are three quarters of their Base64, so 30
      // MB of files fit a 40 MB buffer with space over.
      std::memcpy(copy.data() + at, read->data(), std::min(read->size(), answer_size - at));
      at += std::min(read->size(), answer_size - at);
    }
    floor.push_back(ms_since(start));
  }
  std::sort(ours.begin(), ours.end());
  std::sort(floor.begin(), floor.end());
  std::sort(ours_cpu.begin(), ours_cpu.end());
  // channel_figures reads these four numbers back with sscanf: wall time, floor, number of runs,
  // CPU time. The order and the run count's integer format must match there.
  std::printf("native %.1f %.1f %d %.1f\n", ours[kRuns / 2], floor[kRuns / 2], kRuns, ours_cpu[kRuns / 2]);
  std::fflush(stdout);
}

// `peak_only` ("ours" or "floor"): only the peak memory of one delivery of the largest answer;
// `trip_only`: only the round trips.
int run_channel_child(const fs::path& dir, const std::string& peak_only, bool trip_only) {
  // The largest must stay last, since the native timing and the expansion timing both take the
  // final element, and its label must stay "40MB", which the parent compares.
  const Size sizes[] = {{"1MB", 1u << 20, 1}, {"10MB", 10u << 20, 4}, {"40MB", 40u << 20, 8}};
  fs::path folder = dir / "images";
  fs::create_directories(folder);
  kiosk::images::ImageCommands images(folder.string() + "/", [] { return std::nullopt; });

  RuntimeAssets assets;
  // Becomes window.BENCH_SETUP through /setup.js. The two keys below are added just for the runs
  // that want them, so a full run carries neither.
  json setup = {{"roundTrips", 2000}, {"largeRuns", 5}, {"answerTimeoutMs", 60000}, {"sizes", json::array()}};
  if (!peak_only.empty()) setup["peakOnly"] = peak_only;
  if (trip_only) setup["roundTripOnly"] = true;
  // A fixed seed gives the same bytes in each child, so runs compare like with like; random
  // content also leaves brotli few repeats to exploit.
  std::mt19937_64 random(20261216);
  for (const Size& size : sizes) {
    // Base64 makes 4 characters of 3 bytes. For 40 MiB in 8 images: 5,242,880 characters each, / 4
    // * 3 = 3,932,160 bytes. That is a multiple of 3, so no padding is needed and `lengths` gets
    // exactly 5,242,880 back.
    size_t raw = size.base64_total / size.images / 4 * 3;
    json names = json::array(), lengths = json::array();
    for (int i = 0; i < size.images; ++i) {
      std::string name = "bench-" + size.label + "-" + std::to_string(i) + ".jpg";
      std::string bytes(raw, '\0');
      // Fills eight bytes per draw. All three image sizes are multiples of 8, so no zero tail is
      // left; another size could leave up to 7 zero bytes.
      for (size_t at = 0; at + 8 <= raw; at += 8) {
        uint64_t word = random();
        std::memcpy(bytes.data() + at, &word, 8);
      }
      // The temporary stream closes at the end of this statement, so the file is complete before
      // get_carrousel reads it below.
      std::ofstream(folder / name, std::ios::binary).write(bytes.data(), bytes.size());
      names.push_back(name);
      lengths.push_back(raw / 3 * 4);
    }
    // The floor asset holds exactly the command's answer text.
    std::vector<std::string> list = names.get<std::vector<std::string>>();
    Outcome answer = images.get_carrousel(list);
    // Compares addresses to pick the last size. Peak and round-trip runs skip the native timing,
    // so just the "channel" child prints a "native" line.
    if (peak_only.empty() && !trip_only && &size == &sizes[std::size(sizes) - 1]) time_native(images, folder, list);
    assets.add("/floor/" + size.label + ".json", answer.json());
    setup["sizes"].push_back({{"label", size.label}, {"names", names}, {"lengths", lengths}});
  }
  // /setup.js is an ordinary script and /bench.js a module, which runs after parsing, so
  // BENCH_SETUP is there when the bench starts.
  assets.add("/index.html",
             "<!doctype html><html><head><meta charset=\"utf-8\"><title>host bench</title>"
             "<script src=\"/setup.js\"></script><script type=\"module\" src=\"/bench.js\"></script>"
             "</head><body><div id=\"root\">host bench</div></body></html>");
  assets.add("/setup.js", "window.BENCH_SETUP = " + setup.dump() + ";");
  assets.add("/bench.js", read_text_file(HOST_BENCH_PAGE_JS));
  assets.add("/tiny.txt", "ok");

  // What the floor pays in this process to expand its largest asset before serving it.
  kiosk::host::AssetTable table_for_timing = assets.table();
  std::vector<double> expansions;
  // Three runs, sorted, and the middle one printed; the parent quotes it in a note under (b).
  for (int i = 0; i < 3; ++i) {
    auto start = Clock::now();
    kiosk::host::serve_asset(table_for_timing, "/floor/" + sizes[std::size(sizes) - 1].label + ".json");
    expansions.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(expansions.begin(), expansions.end());
  std::printf("expand %.1f\n", expansions[1]);
  std::fflush(stdout);

  using kiosk::host::ArgType;
  // Starts from the image commands themselves, so the page measures the real get_carrousel, and
  // adds the bench's own commands beside them.
  kiosk::host::CommandTable table = images.commands();
  table.push_back({"bench_nothing", {}, [](const kiosk::host::Args&) { return Outcome::null(); }});
  // Resets this process and the engine processes running at this moment; the page calls it, so the
  // window already exists.
  table.push_back({"bench_peak_reset", {}, [](const kiosk::host::Args&) {
                     reset_peak(::getpid());
                     for (const Process& process : engine_processes()) reset_peak(process.pid);
                     return Outcome::null();
                   }});
  // The label comes from the page and ends up in the line's prefix. The parent looks for "ours"
  // and "floor", and for "rest-ours" and "rest-floor" as the figures just before the delivery.
  table.push_back({"bench_peak", {{"label", ArgType::Text}}, [](const kiosk::host::Args& args) {
                     std::printf("peak %s %s\n", args.text("label").c_str(), per_process(peak_kb).dump().c_str());
                     std::fflush(stdout);
                     return Outcome::null();
                   }});
  // The normal end of this child: the results go out as one line and the process exits inside the
  // handler, without returning to the host's loop.
  table.push_back({"bench_done",
                   {{"results", ArgType::Text}},
                   [](const kiosk::host::Args& args) -> Outcome { end_child("results " + args.text("results")); },
                   false});
  // The host gets a pointer to it, so it must stay alive until run() returns.
  kiosk::host::Dispatcher dispatcher(std::move(table));

  kiosk::host::HostOptions options;
  options.assets = assets.table();
  options.dispatcher = &dispatcher;
  options.application_id = "org.kioskadmin.HostBench";
  return kiosk::host::make_web_host(std::move(options))->run();
}

// ---- Child: one cold start, reporting when the page's #root first has content ----

// The page passes `true`: its report waits until its script has taken the first screen over.
constexpr char kFirstRenderScript[] = R"JS(((awaitTakeOver) => {
  let rendered = 0;
  let takenOver = 0;
  let sent = false;
  const send = () => {
    if (sent || !rendered || (awaitTakeOver && !takenOver)) return;
    sent = true;
    // The page's clock: first content, the time origin (wall clock), when the document had arrived,
    // when its scripts had run (DOMContentLoaded; 0 when not yet), when the page took over.
    const navigation = performance.getEntriesByType('navigation')[0];
    const figures = [rendered, performance.timeOrigin, navigation ? navigation.responseEnd : 0,
                     navigation ? navigation.domContentLoadedEventStart : 0, takenOver].join(' ');
    window.__kioskadmin_invoke({ cmd: 'bench_rendered', callback: 0, error: 0, since_navigation: figures });
    // The memory of the first screen, once the start-up's work has settled.
    setTimeout(() => window.__kioskadmin_invoke({ cmd: 'bench_memory', callback: 0, error: 0 }), 1500);
  };
  const seeContent = () => {
    const root = document.getElementById('root');
    if (rendered || !root || !root.firstChild) return;
    rendered = performance.now();
    observer.disconnect();
    send();
  };
  // The page's first call to the configuration service comes right after its start script has
  // given the first screen its behaviour: the page answers input.
  const pageFetch = window.fetch;
  window.fetch = function (...args) {
    if (!takenOver) {
      takenOver = performance.now();
      queueMicrotask(send);
    }
    return pageFetch.apply(this, args);
  };
  const observer = new MutationObserver(seeContent);
  observer.observe(document, { childList: true, subtree: true });
  document.addEventListener('DOMContentLoaded', seeContent);
}))JS";

// One cold start. The page reports its first render, which is printed at once, and asks for the
// memory figure 1.5 s later, which ends the process. The parent therefore gets a "rendered" line
// first and a "memory" line after it.
int run_cold_child(const fs::path& dir, bool real_page) {
  // Taken before any other work, so that the parent's spawn-to-main figure does not include the
  // set-up below.
  int64_t started = now_ns();
  fs::path folder = dir / "images";
  fs::create_directories(folder);
  kiosk::images::ImageCommands images(folder.string() + "/", [] { return std::nullopt; });
  kiosk::host::CommandTable table = images.commands();
  // The handler holds a reference because it is registered before the host exists; the value is
  // filled in once the host is made. A copy would print 0.
  int64_t host_made = 0;
  // Prints three integers of this process's clock and then the page's five numbers, eight fields
  // that run_parent reads back in this order.
  table.push_back({"bench_rendered",
                   {{"since_navigation", kiosk::host::ArgType::Text}},
                   [started, &host_made](const kiosk::host::Args& args) -> Outcome {
                     std::printf("rendered %lld %lld %lld %s\n", static_cast<long long>(started),
                                 static_cast<long long>(host_made), static_cast<long long>(now_ns()),
                                 args.text("since_navigation").c_str());
                     std::fflush(stdout);
                     return Outcome::null();
                   },
                   false});
  // The last thing a cold child does: it prints the proportional memory per process and exits.
  table.push_back({"bench_memory",
                   {},
                   [](const kiosk::host::Args&) -> Outcome { end_child("memory " + per_process(pss_kb).dump()); },
                   false});
  kiosk::host::Dispatcher dispatcher(std::move(table));

  // Lives until the host's run() returns, since the table points into it.
  RuntimeAssets empty;
  // #root already has a child in this text, so the script sees content as soon as the document is
  // parsed, with no page code involved.
  empty.add("/index.html",
            "<!doctype html><html><head><meta charset=\"utf-8\"><title></title></head>"
            "<body><div id=\"root\"><div></div></div></body></html>");
  kiosk::host::HostOptions options;
  options.assets = real_page ? kiosk::host::kPageAssets : empty.table();
  options.dispatcher = &dispatcher;
  options.application_id = "org.kioskadmin.HostBench";
  // The script text is a function in parentheses, and the suffix calls it. The empty page makes no
  // fetch, so with `true` its report would wait for a take-over that does not come.
  options.extra_user_script = std::string(kFirstRenderScript) + (real_page ? "(true);" : "(false);");
  std::unique_ptr<kiosk::host::WebHost> host = kiosk::host::make_web_host(std::move(options));
  // Read between making the host and starting its loop, so it marks the window and web view as
  // made but not yet running.
  host_made = now_ns();
  return host->run();
}

// ---- Parent: runs each child in a fresh folder and collects its lines ----

struct ChildRun {
  // On the steady clock, comparable with the times a child prints.
  int64_t spawned_ns = 0;
  double spawned_wall_ms = 0;  // the same moment on the wall clock, to meet the page's time origin
  std::vector<std::string> lines;
  bool timed_out = false;
  // The raw waitpid value; -1 until the child has been collected.
  int status = -1;
  // All the child wrote to stderr, shown by the parent when a run fails.
  std::string log;
};

// Waits for every leftover descendant (we are their subreaper) so runs do not overlap.
void reap_descendants() {
  // Descendants get ten seconds to leave by themselves before they are killed.
  auto deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    int status;
    // Three outcomes: a pid means one was collected and the loop goes straight on to the next, 0
    // means some still run, and a negative value ends the wait.
    pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid < 0) return;  // none left
    if (pid == 0) {
      if (Clock::now() > deadline) {
        // This reaches direct children alone. What they had started is then handed to this process
        // and gets the new ten-second limit on a later pass.
        for (const Process& process : engine_processes()) ::kill(process.pid, SIGKILL);
        deadline = Clock::now() + std::chrono::seconds(10);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

// Starts this same program as "--child <mode>" with its own folder, gathers its stdout until the
// pipe closes or the time is up, collects it and its leftovers, and returns the lines with the
// stderr text. A timeout is recorded in the result; failing to start the child throws.
ChildRun run_child(const std::string& mode, const fs::path& dir, int timeout_seconds) {
  fs::create_directories(dir);
  // With a home, data, cache and config folder of its own, a child does not meet what an earlier
  // run left behind in another folder.
  for (const char* sub : {"home", "data", "cache", "config"}) fs::create_directories(dir / sub);
  ::setenv("HOME", (dir / "home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  ::setenv(kBenchDirVariable, dir.c_str(), 1);

  ChildRun run;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  std::string log_path = (dir / "stderr.log").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The write end must become stdout before the originals are closed; the actions run in the order
  // they were added.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  posix_spawn_file_actions_addopen(&actions, 2, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Resolves to the running binary whatever the working directory or argv[0].
  std::string self = fs::read_symlink("/proc/self/exe");
  std::string child_flag = "--child";
  char* argv[] = {self.data(), child_flag.data(), const_cast<char*>(mode.c_str()), nullptr};
  pid_t pid;
  // Both clocks are read back to back right before the spawn, so they stand for one moment: one
  // meets the child's clock, the other the page's.
  run.spawned_ns = now_ns();
  run.spawned_wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  int failed = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (failed) throw std::runtime_error("cannot start the bench child");

  std::string buffer;
  auto deadline = Clock::now() + std::chrono::seconds(timeout_seconds);
  // Reads until end of file, which comes when the child and any process that inherited its stdout
  // have closed the pipe. The parent's own write end is closed above, or the end would not come.
  for (;;) {
    // Worked out afresh on each pass, so output that keeps arriving does not extend the limit.
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) {
      run.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd ready{pipe_ends[0], POLLIN, 0};
    // A timeout or an interrupting signal goes back to the top, where the time left decides
    // whether to stop.
    if (::poll(&ready, 1, left) <= 0) continue;
    char chunk[65536];
    ssize_t got = ::read(pipe_ends[0], chunk, sizeof chunk);
    if (got <= 0) break;
    buffer.append(chunk, static_cast<size_t>(got));
  }
  ::close(pipe_ends[0]);
  ::waitpid(pid, &run.status, 0);
  // Must follow the wait for the child itself: it waits for any process and would otherwise
  // swallow the child's exit status.
  reap_descendants();
  std::istringstream lines(buffer);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  std::ifstream log(log_path);
  run.log.assign(std::istreambuf_iterator<char>(log), {});
  return run;
}

// Returns the rest of the first line that starts with the prefix. Callers end the prefix with a
// space, so "peak ours " does not match "peak rest-ours ".
std::optional<std::string> line_with(const ChildRun& run, const std::string& prefix) {
  for (const std::string& line : run.lines)
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  return std::nullopt;
}

// For an even count the two middle values are averaged: 1, 3, 5, 9 give (3 + 5) / 2 = 4. No values
// give 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// ---- The table ----

struct Row {
  // One table line, already formatted as text. Rows without a target carry "(info)" and an empty
  // `met`.
  std::string measure, ours, baseline, ratio, target, met;
};

// 0.1234 with 3 decimals and "ms" gives "0.123 ms". The buffer cuts longer text at 63 characters.
std::string fixed(double value, int decimals, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
  return text;
}

// 3 against 2 gives "1.500 x"; a base of 0 or less gives "-" and avoids the division.
std::string ratio_text(double ours, double base) { return base > 0 ? fixed(ours / base, 3, "x") : "-"; }

// Goes over the rows twice: once to find the widest cell of each column, then to print them padded
// to it. The two lists of cells must name the columns in the same order.
void print_table(const std::vector<Row>& rows) {
  Row head{"measure", "ours", "baseline", "ratio", "target", "met"};
  size_t width[6] = {};
  auto widen = [&](const Row& row) {
    const std::string* cells[] = {&row.measure, &row.ours, &row.baseline, &row.ratio, &row.target, &row.met};
    for (int i = 0; i < 6; ++i) width[i] = std::max(width[i], cells[i]->size());
  };
  widen(head);
  for (const Row& row : rows) widen(row);
  auto print = [&](const Row& row) {
    const std::string* cells[] = {&row.measure, &row.ours, &row.baseline, &row.ratio, &row.target, &row.met};
    for (int i = 0; i < 6; ++i)
      std::printf("%-*s%s", static_cast<int>(width[i]), cells[i]->c_str(), i < 5 ? " | " : "\n");
  };
  print(head);
  // Six columns have five separators of three characters, 15 in all; the column widths are added
  // to get the rule's length.
  size_t total = 3 * 5;
  for (size_t w : width) total += w;
  std::printf("%s\n", std::string(total, '-').c_str());
  for (const Row& row : rows) print(row);
}

// (a), (b) and (d): the channel in one window, then the peak memory of one 40MB delivery each way.
// `trip_only`: the round trip alone.
void channel_figures(const fs::path& root, bool trip_only, std::vector<Row>& rows, std::vector<std::string>& notes,
                     bool& failed) {
  std::printf("host_bench: channel runs (a) and (b)...\n");
  std::fflush(stdout);
  // The mode becomes the child's second argument, and main there picks the bench from it.
  ChildRun channel = run_child(trip_only ? "trip" : "channel", root / "channel", 900);
  std::optional<std::string> results_line = line_with(channel, "results ");
  // Parsing without exceptions yields a discarded value for bad text, and a missing line yields
  // null. Neither is an object, so both land in the failure branch below.
  json results = results_line ? json::parse(*results_line, nullptr, false) : json();
  if (!results.is_object() || results.contains("error")) {
    failed = true;
    std::fprintf(stderr, "channel run failed%s:\n%s\n%s\n", channel.timed_out ? " (timed out)" : "",
                 results.is_object() ? results.value("error", "").c_str() : "no results",
                 channel.log.substr(0, 4000).c_str());
  }
  // Asked by key even after a failure, so the parts the page did deliver still get their rows.
  if (results.is_object() && results.contains("roundTrip")) {
    const json& trip = results["roundTrip"];
    // The page's clock ticks in whole milliseconds, so a call is timed as the mean of a block of 50.
    double ours = trip["ours"]["medianOfBlockMeans"], base = trip["fetch"]["medianOfBlockMeans"];
    // The target is half the fetch time: 0.4 ms against 1.0 ms gives 0.400 x and is met.
    rows.push_back({"(a) round trip, get_carrousel [] (median)", fixed(ours, 3, "ms"), fixed(base, 3, "ms"),
                    ratio_text(ours, base), "<= 0.5x", ours <= 0.5 * base ? "met" : "NOT met"});
    notes.push_back(
        "(a) median over blocks of 50 sequential calls of the block's mean; baseline: fetch('/tiny.txt') + "
        "text() from the private scheme, in blocks alternating with the command's; " +
        std::to_string(trip["ours"]["count"].get<int>()) + " calls each; page timer resolution " +
        fixed(results["timerResolution"].get<double>(), 3, "ms") + " (per-call medians: ours " +
        fixed(trip["ours"]["median"], 0, "ms") + ", fetch " + fixed(trip["fetch"]["median"], 0, "ms") + ")");
    if (trip.contains("onUiThread"))
      notes.push_back("    a command run on the UI thread (no worker), same blocks: " +
                      fixed(trip["onUiThread"]["medianOfBlockMeans"], 3, "ms") + " (" +
                      ratio_text(trip["onUiThread"]["medianOfBlockMeans"], base) + ")");
  }
  if (results.is_object() && results.contains("large")) {
    for (const json& size : results["large"]) {
      double ours = size["ours"], floor = size["floorJson"];
      // The smaller sizes are for information; they get no target and no verdict.
      bool targeted = size["label"] == "40MB";
      char measure[128];
      std::snprintf(measure, sizeof measure, "(b) get_carrousel %s (%.1f MB Base64) to _N",
                    size["label"].get<std::string>().c_str(), size["base64Bytes"].get<double>() / 1e6);
      rows.push_back({measure, fixed(ours, 1, "ms"), fixed(floor, 1, "ms"), ratio_text(ours, floor),
                      targeted ? "<= 2x floor" : "(info)", targeted ? (ours <= 2 * floor ? "met" : "NOT met") : ""});
    }
    std::string text_floors, parses;
    for (const json& size : results["large"]) {
      text_floors += " " + size["label"].get<std::string>() + " " + fixed(size["floorText"], 1, "ms") + ";";
      parses += " " + size["label"].get<std::string>() + " " + fixed(size["parseOnly"], 1, "ms") + ";";
    }
    notes.push_back(
        "(b) floor: fetch('/floor/<size>.json') + json() of the same JSON text from the private scheme "
        "(brotli-packed like the page's files)");
    notes.push_back("    fetch + text() alone:" + text_floors + " JSON.parse of that text alone:" + parses);
    if (auto expand = line_with(channel, "expand "))
      notes.push_back("    of which the UI process expands the 40MB asset (brotli) in " + *expand + " ms");
  }
  // Present after a full channel run; a round-trip run prints no such line and gets no (d) row.
  if (auto native = line_with(channel, "native ")) {
    double ours = 0, floor = 0, cpu = 0;
    int runs = 0;
    std::sscanf(native->c_str(), "%lf %lf %d %lf", &ours, &floor, &runs, &cpu);
    // Judged against a fixed 60 ms on wall time, not against the floor beside it.
    rows.push_back({"(d) get_carrousel 40MB, the command natively (median of " + std::to_string(runs) + ")",
                    fixed(ours, 1, "ms"), fixed(floor, 1, "ms"), ratio_text(ours, floor), "<= 60 ms",
                    ours <= 60 ? "met" : "NOT met"});
    notes.push_back(
        "(d) files read and the answer's JSON written, in this process; baseline: the same files read "
        "whole and copied into one buffer of the answer's size (memory speed); the command's CPU time "
        "(median): " +
        fixed(cpu, 1, "ms"));
  }
  // The peak runs need two more windows, which the round trip alone does without.
  if (trip_only) return;
  std::printf("host_bench: peak memory of one 40MB delivery each way...\n");
  std::fflush(stdout);
  // Two processes, because engine and allocator keep memory after a delivery and the second way
  // would start from what the first had left.
  ChildRun ours_run = run_child("peak-ours", root / "peak-ours", 300);
  ChildRun floor_run = run_child("peak-floor", root / "peak-floor", 300);
  std::optional<std::string> ours_peak = line_with(ours_run, "peak ours "),
                             floor_peak = line_with(floor_run, "peak floor ");
  // One missing line drops the comparison altogether, since each row needs both sides.
  if (!ours_peak || !floor_peak) {
    failed = true;
    std::fprintf(stderr, "peak memory runs failed:\n%s\n%s\n", ours_run.log.substr(0, 2000).c_str(),
                 floor_run.log.substr(0, 2000).c_str());
  }
  // The kernel's figures are in kB: 153,600 / 1024 prints as "150 MiB".
  auto mb = [](const json& kb) { return fixed(kb.get<double>() / 1024, 0, "MiB"); };
  if (ours_peak && floor_peak) {
    json ours = json::parse(*ours_peak), floor = json::parse(*floor_peak);
    double ui = ours["ui"].get<double>(), ui_floor = floor["ui"].get<double>();
    // Just the UI process has a target: with a floor of 200 MiB, up to 240 MiB is met.
    rows.push_back({"(b) peak RSS 40MB, UI process", mb(ours["ui"]), mb(floor["ui"]), ratio_text(ui, ui_floor),
                    "<= 1.2x floor", ui <= 1.2 * ui_floor ? "met" : "NOT met"});
    std::string rest;
    // Adds nothing when the line is missing; an absent web process shows as 0.
    auto at_rest = [&](const ChildRun& run, const char* way) {
      std::optional<std::string> line = line_with(run, std::string("peak rest-") + way + " ");
      if (!line) return;
      json kb = json::parse(*line);
      rest += std::string(" ") + way + ": UI " + mb(kb["ui"]) + ", web process " +
              mb(kb.value("WebKitWebProces", json(0))) + ";";
    };
    at_rest(ours_run, "ours");
    at_rest(floor_run, "floor");
    notes.push_back(
        "(b) peak RSS (VmHWM): one delivery each way in fresh processes, peaks reset (clear_refs) just "
        "before it; the UI figures include the bench's own packed floor assets. Resident just before:" +
        rest);
    // Process names as the kernel keeps them (15 characters).
    const std::pair<const char*, const char*> engine[] = {{"WebKitWebProces", "web process"},
                                                          {"WebKitNetworkPr", "network process"}};
    for (const auto& [comm, label] : engine) {
      // A row needs the process in both runs, so one seen on a single side is left out.
      if (!ours.contains(comm) || !floor.contains(comm)) continue;
      rows.push_back({std::string("(b) peak RSS 40MB, ") + label, mb(ours[comm]), mb(floor[comm]),
                      ratio_text(ours[comm], floor[comm]), "(info)", ""});
    }
  }
}

// Runs the chosen parts and prints one table with notes. Returns 0 when the runs completed, 1 when
// one failed and 2 without a display. A missed target is shown in the table and does not change
// the exit code.
int run_parent(int cold_runs, const std::string& parts) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "host_bench needs an X display; run bench/run-host-bench.sh\n");
    return 2;
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  char root_template[] = "/tmp/kiosk-host-bench-XXXXXX";
  if (!::mkdtemp(root_template)) return 1;
  fs::path root = root_template;
  std::vector<Row> rows;
  std::vector<std::string> notes;
  // Set by either part. It stops the cold starts, but the rows gathered so far are still printed.
  bool failed = false;

  if (parts != "cold") channel_figures(root, parts == "trip", rows, notes, failed);

  if (cold_runs > 0) std::printf("host_bench: cold starts (%d runs each, one discarded warm-up)...\n", cold_runs);
  std::fflush(stdout);
  std::vector<double> page_ms, empty_ms, page_received_ms, empty_received_ms, page_scripts_ms, page_exec_ms,
      empty_exec_ms, page_nav_ms, empty_nav_ms, page_origin_ms, empty_origin_ms, page_made_ms, empty_made_ms,
      page_report_ms, empty_report_ms, page_document_ms, empty_document_ms, page_taken_over_ms, page_answer_nav_ms;
  std::vector<json> page_pss_kb, empty_pss_kb;
  // Round -1 is the warm-up: 3 runs make four rounds, in folders numbered 0 to 3, with the first
  // left out of the figures.
  for (int i = -1; cold_runs > 0 && i < cold_runs && !failed; ++i) {
    // The two pages take turns, so a slow spell of the machine falls on both and not on one side.
    for (bool real_page : {true, false}) {
      std::string mode = real_page ? "page" : "empty";
      ChildRun run = run_child(mode, root / ("cold-" + mode + "-" + std::to_string(i + 1)), 60);
      std::optional<std::string> rendered = line_with(run, "rendered ");
      // The break leaves this pair, and `failed` then ends the outer loop too.
      if (!rendered) {
        failed = true;
        std::fprintf(stderr, "cold start (%s) did not render%s:\n%s\n", mode.c_str(),
                     run.timed_out ? " (timed out)" : "", run.log.substr(0, 4000).c_str());
        break;
      }
      long long started = 0, host_made = 0, at = 0;
      double since_navigation = 0, time_origin = 0, document_end = 0, scripts_run = 0, taken_over = 0;
      // The order is that of the child's "rendered" line: three steady-clock times, then the
      // page's first content, time origin, document end, scripts run and take-over.
      std::sscanf(rendered->c_str(), "%lld %lld %lld %lf %lf %lf %lf %lf", &started, &host_made, &at, &since_navigation,
                  &time_origin, &document_end, &scripts_run, &taken_over);
      if (real_page && i >= 0) page_scripts_ms.push_back(scripts_run);
      // The warm-up has to render like any other run, but nothing of it is kept.
      if (i < 0) continue;
      // Optional: a run that rendered but printed no usable memory line still counts for the
      // timings.
      if (std::optional<std::string> memory = line_with(run, "memory ")) {
        json kb = json::parse(*memory, nullptr, false);
        if (kb.is_object()) (real_page ? page_pss_kb : empty_pss_kb).push_back(kb);
      }
      // Milliseconds from the spawn to the document's time origin, both on the wall clock. With an
      // origin of 180 and first content 70 ms into the document, the first render counts as 250 ms
      // after the spawn.
      double origin = time_origin - run.spawned_wall_ms;
      (real_page ? page_nav_ms : empty_nav_ms).push_back(since_navigation);
      (real_page ? page_origin_ms : empty_origin_ms).push_back(origin);
      if (real_page) {
        page_taken_over_ms.push_back(origin + taken_over);
        page_answer_nav_ms.push_back(taken_over);
      }
      // The report leaves at first content (the empty page) or once the page has taken over.
      (real_page ? page_report_ms : empty_report_ms)
          .push_back((at - run.spawned_ns) / 1e6 - origin - (real_page ? taken_over : since_navigation));
      (real_page ? page_document_ms : empty_document_ms).push_back(document_end);
      // The first render on the page's own clock: the report's trip to the host is not part of it.
      (real_page ? page_ms : empty_ms).push_back(origin + since_navigation);
      (real_page ? page_received_ms : empty_received_ms).push_back((at - run.spawned_ns) / 1e6);
      (real_page ? page_exec_ms : empty_exec_ms).push_back((started - run.spawned_ns) / 1e6);
      (real_page ? page_made_ms : empty_made_ms).push_back((host_made - run.spawned_ns) / 1e6);
    }
  }
  // Skipped when no round was completed on both sides, for instance with 0 cold runs.
  if (!page_ms.empty() && !empty_ms.empty()) {
    double ours = median(page_ms), base = median(empty_ms);
    rows.push_back({"(c) cold start to first render (median of " + std::to_string(page_ms.size()) + ")",
                    fixed(ours, 1, "ms"), fixed(base, 1, "ms"), ratio_text(ours, base), "<= 1.1x",
                    ours <= 1.1 * base ? "met" : "NOT met"});
    // Compared with the empty page's first render, since that page has no take-over of its own.
    double answering = median(page_taken_over_ms);
    rows.push_back({"(c) cold start until the page answers input", fixed(answering, 1, "ms"), fixed(base, 1, "ms"),
                    ratio_text(answering, base), "<= 1.1x", answering <= 1.1 * base ? "met" : "NOT met"});
    // Each stage below is a median taken by itself, so the stages need not add up to the total in
    // the table.
    notes.push_back(
        "(c) from spawning the process until #root first has content, on the page's wall clock (seen by a "
        "document-start script); the page answers input once its start script has given the first screen its "
        "behaviour (its first call to the configuration service, made right after); "
        "baseline: the same window and web view showing an empty page from the same scheme; "
        "process start to main(): page " +
        fixed(median(page_exec_ms), 1, "ms") + ", empty " + fixed(median(empty_exec_ms), 1, "ms") +
        "; to the window and web view made: page " + fixed(median(page_made_ms), 0, "ms") + ", empty " +
        fixed(median(empty_made_ms), 0, "ms") + "; to the document's time origin: page " +
        fixed(median(page_origin_ms), 0, "ms") + ", empty " + fixed(median(empty_origin_ms), 0, "ms") +
        " (the page's wall clock); the document's time origin to first render: page " +
        fixed(median(page_nav_ms), 0, "ms") + ", empty " + fixed(median(empty_nav_ms), 0, "ms") +
        ", of which the document arrived at: page " + fixed(median(page_document_ms), 0, "ms") + ", empty " +
        fixed(median(empty_document_ms), 0, "ms") + ", the page's scripts had run at: page " +
        fixed(median(page_scripts_ms), 0, "ms") + ", the page answered input at: page " +
        fixed(median(page_answer_nav_ms), 0, "ms") + "; the host receives the report after: page " +
        fixed(median(page_report_ms), 0, "ms") + ", empty " + fixed(median(empty_report_ms), 0, "ms") +
        " (received by the host, the page's report once it answers: page " + fixed(median(page_received_ms), 1, "ms") +
        ", empty " + fixed(median(empty_received_ms), 1, "ms") + ", " +
        ratio_text(median(page_received_ms), median(empty_received_ms)) + ")");
  }

  if (!page_pss_kb.empty() && !empty_pss_kb.empty()) {
    // Medians per process and of the sums, in MiB.
    auto of = [](const std::vector<json>& runs, const char* process) {
      // Without a name, a run's value is the sum over its processes; with one, that process alone,
      // or 0 if absent. The median is taken over runs: 51,200 and 102,400 kB in one run count as
      // 150 MiB.
      std::vector<double> values;
      for (const json& run : runs) {
        double sum = 0;
        for (const auto& [name, kb] : run.items())
          if (!process || name == process) sum += kb.get<double>();
        values.push_back(sum / 1024);
      }
      return median(values);
    };
    double ours = of(page_pss_kb, nullptr), base = of(empty_pss_kb, nullptr);
    // The 300 MiB target is for the real page's total; the empty page beside it shows how much the
    // engine needs anyway.
    rows.push_back({"(e) PSS at the first screen, UI + engine processes (median)", fixed(ours, 0, "MiB"),
                    fixed(base, 0, "MiB"), ratio_text(ours, base), "<= 300 MiB", ours <= 300 ? "met" : "NOT met"});
    std::string split;
    // Hides the function's `parts` argument inside this block. The names must match the keys
    // per_process writes.
    const std::pair<const char*, const char*> parts[] = {
        {"ui", "UI"}, {"WebKitWebProces", "web process"}, {"WebKitNetworkPr", "network process"}};
    for (const auto& [process, label] : parts)
      split += std::string(" ") + label + " " + fixed(of(page_pss_kb, process), 0, "MiB") + " (empty page " +
               fixed(of(empty_pss_kb, process), 0, "MiB") + ");";
    notes.push_back(
        "(e) proportional set size (smaps_rollup) of the program and the engine processes it started, "
        "1.5 s after the page answers input (the empty page: after its first render):" +
        split);
  }

  std::printf("\n");
  print_table(rows);
  std::printf("\n");
  for (const std::string& note : notes) std::printf("  %s\n", note.c_str());
  // With an error code, a folder that cannot be removed does not throw and change the exit code.
  std::error_code ignored;
  // Setting the variable to anything, even an empty text, keeps the children's folders and their
  // stderr logs.
  if (!std::getenv("HOST_BENCH_KEEP")) fs::remove_all(root, ignored);
  return failed ? 1 : 0;
}

}  // namespace

// One program in two roles: started by hand it is the parent that spawns and reports, started with
// "--child" it is a single bench in its own window.
int main(int argc, char** argv) {
  try {
    if (argc >= 3 && std::string(argv[1]) == "--child") {
      const char* dir = std::getenv(kBenchDirVariable);
      if (!dir) return 2;
      // Drops the program's log lines for the length of the bench; a child's stdout stays reserved
      // for the lines the parent parses.
      kiosk::platform::set_log_sink([](std::string_view) {});
      std::string mode = argv[2];
      if (mode == "channel" || mode == "trip") return run_channel_child(dir, "", mode == "trip");
      // "peak-floor" without its first five characters is "floor", the way to deliver.
      if (mode.rfind("peak-", 0) == 0) return run_channel_child(dir, mode.substr(5), false);
      // Whatever is not matched above is a cold start: "page" shows the real page, any other name
      // the empty one.
      return run_cold_child(dir, mode == "page");
    }
    std::string parts = argc > 2 ? argv[2] : "all";
    if (parts != "all" && parts != "trip" && parts != "cold") {
      std::fprintf(stderr, "host_bench: unknown part %s (all, trip or cold)\n", parts.c_str());
      return 2;
    }
    // Negative counts and text that is not a number become 0, which skips the cold starts; no
    // argument at all means 11.
    return run_parent(argc > 1 ? std::max(0, std::atoi(argv[1])) : 11, parts);
  } catch (const std::exception& error) {
    // In a child this goes to its stderr.log, which the parent prints when it reports the failed
    // run.
    std::fprintf(stderr, "host_bench: %s\n", error.what());
    return 1;
  }
}
