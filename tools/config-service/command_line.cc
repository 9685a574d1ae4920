/*
 * Turns the service's arguments into an Options value or a problem text, writes the help, and
 * finds the default data folder and seed file. One table of options feeds getopt_long, the help
 * and the error texts, and an option's index in it is also the value getopt_long returns for it.
 * The parser checks the spelling of what getopt_long found, then stores the value, and returns at
 * the first thing wrong. It works through getopt's global variables, so two parses must not run at
 * the same time.
 */
#include "command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace kiosk::config_service {
namespace {

// Unset, empty and relative values all come back as an empty path, so a caller tests for that
// alone. XDG_DATA_HOME=data, for example, is passed over and HOME is tried next.
std::filesystem::path absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

// A value here is the index into kRows, getopt_long's return value and a case of the parser's
// switch. The values stay well below the character codes of ':', '?' and 'h', which getopt_long
// returns too. A new option needs an entry here, a row at the same place in kRows and a case in
// the switch.
enum Row {
  kPort,
  kData,
  kSeed,
  kReseed,
  kAllowOrigin,
  kHelp,
  kVersion,
  kHistory,
  kRestore,
  kExport,
  kImport,
  kResetPassword,
  kSetupCode,
  kRowCount
};

// One row an option: what getopt_long reads and what --help prints of it.
struct OptionRow {
  Row row;
  const char* name;
  const char* argument;  // nullptr: the option takes none
  const char* help;      // its lines after the first are printed under the first
  bool acts = false;     // an action on the stored record: one at a time, not with --reseed
};

// In the order of --help.
constexpr OptionRow kRows[kRowCount] = {
    {kPort, "port", "N", "port to listen on (default 8811; 0 picks a free one)"},
    {kData, "data", "DIR",
     "folder of the SQLite file (default\n"
     "$XDG_DATA_HOME/kioskadmin/config-service, else\n"
     "~/.local/share/kioskadmin/config-service)"},
    {kSeed, "seed", "FILE",
     "JSON record stored on first start (default: seed.json\n"
     "beside the program, else the source tree's)"},
    {kReseed, "reseed", nullptr,
     "forget the record, the password and the back-off, and\n"
     "store the seed again"},
    {kAllowOrigin, "allow-origin", "ORIGIN", "also answer pages from ORIGIN (repeatable)"},
    {kHelp, "help", nullptr, "show this text"},
    {kVersion, "version", nullptr, "show the version"},
    {kHistory, "history", nullptr, "the saved versions, newest first, and what each save changed", true},
    {kRestore, "restore", "N", "make version N the current record (itself a save)", true},
    {kExport, "export", "FILE", "write the current record as JSON to FILE ('-': standard output)", true},
    {kImport, "import", "FILE",
     "store the record in FILE ('-': standard input) as a save, under\n"
     "this service's _id and password state",
     true},
    {kResetPassword, "reset-password", nullptr,
     "forget the administration password (the configuration stays);\n"
     "kioskadmin then asks for a new one, as at its first connection,\n"
     "with the new one-time setup code this prints",
     true},
    {kSetupCode, "setup-code", nullptr,
     "print the one-time setup code the first connection asks for\n"
     "(made when none is waiting and no password exists yet)",
     true},
};

// Swapped rows stop the build, and so does a forgotten one: the array's last element would then be
// zeroed, and its row 0 (kPort) would not equal its index.
constexpr bool rows_in_order() {
  for (int row = 0; row < kRowCount; ++row)
    if (kRows[row].row != row) return false;
  return true;
}
static_assert(rows_in_order(), "kRows[r] describes option r");

constexpr const char* kActionsHeading = "Acting on the --data folder's record, then exiting (safe while it serves):\n";
constexpr int kHelpColumn = 24;

std::string spelled(Row row) { return std::string("--") + kRows[row].name; }

// "--history, --restore, ..." with `last_separator` before the last action.
std::string action_list(const char* last_separator) {
  std::vector<std::string> actions;
  for (int row = 0; row < kRowCount; ++row)
    if (kRows[row].acts) actions.push_back(spelled(Row(row)));
  std::string list;
  for (std::size_t i = 0; i < actions.size(); ++i)
    list += (i == 0 ? "" : i + 1 == actions.size() ? last_separator : ", ") + actions[i];
  return list;
}

}  // namespace

std::string usage_text() {
  std::string text =
      "usage: kiosk-config-service [options]\n"
      "Serves the kiosk configuration on http://127.0.0.1:PORT (loopback only).\n";
  for (int row = 0; row < kRowCount; ++row) {
    const OptionRow& option = kRows[row];
    // The heading goes where an acting row follows one that does not act, now between --version
    // and --history. Acting rows must stay together in kRows, or it would be printed more than
    // once.
    if (option.acts && row > 0 && !kRows[row - 1].acts) text += kActionsHeading;
    std::string left = "  " + spelled(Row(row));
    if (option.argument != nullptr) left += std::string(" ") + option.argument;
    // At least one blank follows the option, even when it overruns the column. "  --allow-origin
    // ORIGIN" has 23 characters, so it just fits with one blank.
    left.resize(std::max<std::size_t>(left.size() + 1, kHelpColumn), ' ');
    std::string help = option.help;
    for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
      help.insert(at + 1, kHelpColumn, ' ');
    text += left + help + "\n";
  }
  return text + "Run as root on a folder another user owns, it acts as that user.\n";
}

Result<Options> parse_command_line(const std::vector<std::string>& args) {
  Options options;
  auto wrong = [](std::string text) { return problem(0, std::move(text)); };

  // The extra element stays zeroed and marks the end of the array for getopt_long. With a null
  // flag, getopt_long returns the last member, here the row.
  option long_options[kRowCount + 1] = {};
  for (int row = 0; row < kRowCount; ++row)
    long_options[row] = {kRows[row].name, kRows[row].argument != nullptr ? required_argument : no_argument, nullptr,
                         row};
  // getopt starts reading at index 1, so a program name fills index 0 and words[i] is the text of
  // argv[i]. argv points into these strings: words must not change once it is filled.
  std::vector<std::string> words{"kiosk-config-service"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  // "+": stop at the first word that is no option, which is then refused; ":": a missing value
  // is told apart from an unknown option, and getopt itself prints nothing.
  opterr = 0;
  optind = 0;  // starts getopt afresh
  while (true) {
    // Taken before the call, because getopt_long moves optind on, past a "--" too. This is how
    // "--" can still be named in the message below. The first time round optind is 0 while reading
    // starts at 1.
    const int at = std::max(optind, 1);
    const int found = getopt_long(argc, argv.data(), "+:h", long_options, nullptr);
    if (found == -1) {
      if (at < argc) return wrong("unknown option '" + words[at] + "'");
      break;
    }
    // Only the whole spelling of an option, never an abbreviation of it or its "=value" form.
    const int row = found == ':' ? optopt : found == 'h' ? kHelp : found;
    const bool exact = (found == 'h' && words[at] == "-h") ||
                       (found != '?' && found != 'h' && row >= 0 && row < kRowCount && words[at] == spelled(Row(row)));
    if (!exact) return wrong("unknown option '" + words[at] + "'");
    // optind is now one past the last word used, so after "--port 0" this is "0". Options without
    // a value would see their own name here and do not read it. Null means the value is missing.
    const std::string* text = found == ':' ? nullptr : &words[optind - 1];
    if (kRows[row].acts) {
      // Tested before the value is looked at, so "--history --restore" reports two actions and not
      // the missing version. Giving the same action twice is refused too.
      if (options.command != Command::kServe) return wrong("give one of " + action_list(", ") + " at a time");
    }
    switch (Row(row)) {
      case kHelp: options.help = true; break;
      case kVersion: options.version_only = true; break;
      case kReseed: options.reseed = true; break;
      case kPort: {
        if (text == nullptr) return wrong("--port needs a number");
        int port = -1;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), port);
        // from_chars stops at the first character that does not fit, so reaching the end of the
        // text is part of the test: "80x" reads 80 and is refused.
        if (error != std::errc() || end != text->data() + text->size() || port < 0 || port > 65535)
          return wrong("--port needs a number from 0 to 65535, not '" + *text + "'");
        options.port = port;
        break;
      }
      case kData:
        if (text == nullptr || text->empty()) return wrong("--data needs a folder");
        options.data_dir = *text;
        break;
      case kSeed:
        // An empty path in seed_file means the default seed, so an empty value is refused instead
        // of silently choosing it.
        if (text == nullptr || text->empty()) return wrong("--seed needs a file");
        options.seed_file = *text;
        break;
      case kAllowOrigin:
        if (text == nullptr || text->empty()) return wrong("--allow-origin needs an origin");
        options.extra_origins.push_back(*text);
        break;
      case kHistory: options.command = Command::kHistory; break;
      case kResetPassword: options.command = Command::kResetPassword; break;
      case kSetupCode: options.command = Command::kSetupCode; break;
      case kRestore: {
        std::int64_t version = 0;
        // The error code is not needed here: on overflow from_chars still passes all the digits
        // but leaves version at 0, which the next test refuses.
        const bool number =
            text != nullptr && !text->empty() &&
            std::from_chars(text->data(), text->data() + text->size(), version).ptr == text->data() + text->size();
        if (!number || version < 1) return wrong("--restore needs a version number (see --history)");
        options.command = Command::kRestore;
        options.version = version;
        break;
      }
      case kExport:
      case kImport:
        if (text == nullptr || text->empty()) return wrong(spelled(Row(row)) + " needs a file, or '-'");
        options.command = row == kExport ? Command::kExport : Command::kImport;
        options.file = *text;
        break;
      case kRowCount: break;
    }
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (options.reseed && options.command != Command::kServe)
    return wrong("--reseed starts the service: it does not go with " + action_list(" or "));
  return options;
}

std::filesystem::path default_data_dir() {
  if (auto xdg = absolute_env("XDG_DATA_HOME"); !xdg.empty()) return xdg / "kioskadmin" / "config-service";
  if (auto home = absolute_env("HOME"); !home.empty())
    return home / ".local" / "share" / "kioskadmin" / "config-service";
  return {};
}

std::filesystem::path default_seed_file() {
  // The error code keeps a failed lookup from throwing. If the link cannot be read or no seed lies
  // beside the program, the path set at build time is returned without a check that it exists.
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    auto beside = exe.parent_path() / "seed.json";
    if (std::filesystem::exists(beside, error)) return beside;
  }
  return KIOSK_CONFIG_SEED_FILE;
}

}  // namespace kiosk::config_service
