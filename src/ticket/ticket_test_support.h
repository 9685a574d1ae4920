// Helpers of the ticket tests: a temporary root with a copy of the fonts folder, and the
// PDF read back with poppler's command-line tools.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error_log.h"
#include "platform/paths.h"
#include "platform/process_start.h"

namespace kiosk::ticket::test_support {

namespace fs = std::filesystem;

inline const char* const kFaceFiles[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                         "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"};

// Inside single quotes the shell takes a character as it is, save the quote itself. A quote
// therefore closes the string, adds an escaped quote and opens the string again: it's becomes
// 'it'\''s'. An empty text becomes '', which still counts as one argument.
inline std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Standard output of a shell command line.
inline std::string run_shell(const std::string& command) {
  // The command's exit status is dropped, so an empty result can mean that the pipe did not open,
  // that the command failed or that it printed nothing. The readers below then return empty lists
  // or zeroes.
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  ::pclose(pipe);
  return output;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string pdf_text(const fs::path& pdf) {
  return run_shell("pdftotext -layout " + shell_quote(pdf.string()) + " - 2>/dev/null");
}

// The text's non-blank lines, each with its runs of blanks made one space and its ends trimmed.
inline std::vector<std::string> pdf_lines(const fs::path& pdf) {
  std::vector<std::string> lines;
  std::istringstream in(pdf_text(pdf));
  for (std::string line; std::getline(in, line);) {
    // Reading by >> splits on any white space, form feeds included, so the page break pdftotext
    // writes neither adds a line nor sticks to the next page's first word.
    std::istringstream words(line);
    std::string word, joined;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    if (!joined.empty()) lines.push_back(joined);
  }
  return lines;
}

struct PdfFont {
  std::string name, type;
  bool embedded = false, subset = false;
};

inline std::vector<PdfFont> pdf_fonts(const fs::path& pdf) {
  std::vector<PdfFont> fonts;
  std::istringstream in(run_shell("pdffonts " + shell_quote(pdf.string()) + " 2>/dev/null"));
  std::string line;
  std::getline(in, line);  // header
  std::getline(in, line);  // rule
  // name, type (may hold a blank), encoding, emb, sub, uni, object, generation
  static const std::regex row(R"(^(\S+)\s+(.+?)\s+(\S+)\s+(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)");
  while (std::getline(in, line)) {
    std::smatch m;
    // The type group is lazy and grows until the rest of the row fits, so a type with a blank
    // stays whole: "F CID TrueType Identity-H yes yes yes 5 0" gives the type "CID TrueType" and
    // the encoding "Identity-H". A line that does not fit the pattern is skipped.
    if (std::regex_match(line, m, row)) fonts.push_back({m[1], m[2], m[4] == "yes", m[5] == "yes"});
  }
  return fonts;
}

struct PdfInfo {
  int pages = 0;
  double width_pt = 0, height_pt = 0;
};

inline PdfInfo pdf_info(const fs::path& pdf) {
  // A value whose pattern is not found stays 0, so a PDF that pdfinfo cannot read shows as 0
  // pages.
  PdfInfo info;
  std::string text = run_shell("pdfinfo " + shell_quote(pdf.string()) + " 2>/dev/null");
  std::smatch m;
  if (std::regex_search(text, m, std::regex(R"(Pages:\s+(\d+))"))) info.pages = std::stoi(m[1]);
  if (std::regex_search(text, m, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) {
    info.width_pt = std::stod(m[1]);
    info.height_pt = std::stod(m[2]);
  }
  return info;
}

inline std::string unescape_html(std::string text) {
  static const std::pair<const char*, const char*> entities[] = {
      {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  // &amp; comes last and the search goes on after the character just put in, so nothing is decoded
  // twice: "&amp;lt;" becomes "&lt;" and not "<".
  for (const auto& [entity, plain] : entities)
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::strlen(entity), plain);
  return text;
}

struct Box {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  double centre() const { return (x_min + x_max) / 2; }
};
struct PdfWord {
  Box box;
  std::string text;
};
struct PdfLine {
  Box box;
  std::vector<PdfWord> words;
  std::string text() const {
    std::string joined;
    for (const PdfWord& word : words) joined += (joined.empty() ? "" : " ") + word.text;
    return joined;
  }
};

// Lines and words with their boxes (points, y downwards), in reading order.
inline std::vector<PdfLine> pdf_layout(const fs::path& pdf) {
  std::string html = run_shell("pdftotext -bbox-layout " + shell_quote(pdf.string()) + " - 2>/dev/null");
  // One pattern serves both elements. Its sixth group runs to the next tag: for a word that is its
  // text, for a line just the white space before its first word, which is not used.
  static const std::regex element(
      R"re(<(line|word) xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*))re");
  std::vector<PdfLine> lines;
  for (std::sregex_iterator it(html.begin(), html.end(), element), end; it != end; ++it) {
    const std::smatch& m = *it;
    Box box{std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5])};
    // Words are nested in their line in the markup, so in document order a word belongs to the
    // line opened last. A word met before any line is dropped.
    if (m[1] == "line")
      lines.push_back({box, {}});
    else if (!lines.empty())
      lines.back().words.push_back({box, unescape_html(m[6])});
  }
  return lines;
}

// nth counts from 0 and goes down at a match only, since && skips it otherwise: with nth 1 the
// first match lowers it to 0 and the second is returned. The pointer leads into lines, so keep
// that vector alive and unchanged while using it.
inline const PdfWord* find_word(const std::vector<PdfLine>& lines, const std::string& text, int nth = 0) {
  for (const PdfLine& line : lines)
    for (const PdfWord& word : line.words)
      if (word.text == text && nth-- == 0) return &word;
  return nullptr;
}

// A temporary root holding "fonts/" (copies of the four LiberationSans files) and "tmp/",
// with the log captured and every process start recorded instead of run.
class TicketFixture : public ::testing::Test {
 protected:
  struct Start {
    std::string program;
    std::vector<std::string> args;
    std::string folder;
  };

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id, suite and test name keep tests that run at the same time in separate
    // folders.
    root_ = fs::temp_directory_path() /
            ("kiosk-ticket-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    log_.clear();
    starts_.clear();
    fonts_ = root_ / "fonts";
    temp_ = root_ / "tmp";
    fs::remove_all(root_);
    fs::create_directories(fonts_);
    fs::create_directories(temp_);
    for (const char* face : kFaceFiles)
      fs::copy_file(fs::path(platform::default_paths().fonts_folder) / face, fonts_ / face);
    // The sink holds this, so TearDown has to put the previous one back before the fixture goes
    // away.
    previous_sink_ = platform::set_log_sink([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override {
    platform::set_log_sink(std::move(previous_sink_));
    fs::remove_all(root_);
  }

  platform::Paths paths() const {
    platform::Paths paths;
    paths.fonts_folder = fonts_.string() + "/";
    paths.temp_folder = temp_.string();
    return paths;
  }
  // The starter also holds this and must not outlive the fixture. Every start gets the same
  // answer; pass a failed Result to test how a caller handles a start that fails.
  platform::ProcessStarter recorder(platform::Result<long> answer = 4242L) {
    return [this, answer](const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
      starts_.push_back({program, args, folder});
      return answer;
    };
  }
  fs::path pdf() const { return temp_ / "test.pdf"; }

  fs::path root_;
  fs::path fonts_;
  fs::path temp_;
  std::vector<std::string> log_;
  std::vector<Start> starts_;
  platform::LogSink previous_sink_;
};

}  // namespace kiosk::ticket::test_support
