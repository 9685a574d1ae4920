#include "command_line.h"

#include <charconv>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace kiosk::config_service {
namespace {

std::filesystem::path absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

std::string usage_text() {
  return "usage: kiosk-config-service [options]\n"
         "Serves the kiosk configuration on http://127.0.0.1:PORT (loopback only).\n"
         "  --port N              port to listen on (default 8811; 0 picks a free one)\n"
         "  --data DIR            folder of the SQLite file (default\n"
         "                        $XDG_DATA_HOME/kioskadmin/config-service, else\n"
         "                        ~/.local/share/kioskadmin/config-service)\n"
         "  --seed FILE           JSON record stored on first start (default: seed.json\n"
         "                        beside the program, else the source tree's)\n"
         "  --reseed              forget the record, the password and the back-off, and\n"
         "                        store the seed again\n"
         "  --allow-origin ORIGIN also answer pages from ORIGIN (repeatable)\n"
         "  --help                show this text\n"
         "  --version             show the version\n"
         "Acting on the --data folder's record, then exiting (safe while it serves):\n"
         "  --history             the saved versions, newest first, and what each save changed\n"
         "  --restore N           make version N the current record (itself a save)\n"
         "  --export FILE         write the current record as JSON to FILE ('-': standard output)\n"
         "  --import FILE         store the record in FILE ('-': standard input) as a save, under\n"
         "                        this service's _id and password state\n"
         "  --reset-password      forget the administration password (the configuration stays);\n"
         "                        kioskadmin then asks for a new one, as at its first connection,\n"
         "                        with the new one-time setup code this prints\n"
         "  --setup-code          print the one-time setup code the first connection asks for\n"
         "                        (made when none is waiting and no password exists yet)\n"
         "Run as root on a folder another user owns, it acts as that user.\n";
}

Result<Options> parse_command_line(const std::vector<std::string>& args) {
  Options options;
  auto wrong = [](std::string text) { return problem(0, std::move(text)); };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version_only = true;
    } else if (arg == "--reseed") {
      options.reseed = true;
    } else if (arg == "--port") {
      const std::string* text = value();
      if (text == nullptr) return wrong("--port needs a number");
      int port = -1;
      const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), port);
      if (error != std::errc() || end != text->data() + text->size() || port < 0 || port > 65535)
        return wrong("--port needs a number from 0 to 65535, not '" + *text + "'");
      options.port = port;
    } else if (arg == "--data") {
      const std::string* text = value();
      if (text == nullptr || text->empty()) return wrong("--data needs a folder");
      options.data_dir = *text;
    } else if (arg == "--seed") {
      const std::string* text = value();
      if (text == nullptr || text->empty()) return wrong("--seed needs a file");
      options.seed_file = *text;
    } else if (arg == "--allow-origin") {
      const std::string* text = value();
      if (text == nullptr || text->empty()) return wrong("--allow-origin needs an origin");
      options.extra_origins.push_back(*text);
    } else if (arg == "--history" || arg == "--restore" || arg == "--export" || arg == "--import" ||
               arg == "--reset-password" || arg == "--setup-code") {
      if (options.command != Command::kServe)
        return wrong("give one of --history, --restore, --export, --import, --reset-password, --setup-code at a time");
      if (arg == "--history") {
        options.command = Command::kHistory;
      } else if (arg == "--reset-password") {
        options.command = Command::kResetPassword;
      } else if (arg == "--setup-code") {
        options.command = Command::kSetupCode;
      } else if (arg == "--restore") {
        const std::string* text = value();
        std::int64_t version = 0;
        const bool number =
            text != nullptr && !text->empty() &&
            std::from_chars(text->data(), text->data() + text->size(), version).ptr == text->data() + text->size();
        if (!number || version < 1) return wrong("--restore needs a version number (see --history)");
        options.command = Command::kRestore;
        options.version = version;
      } else {
        const std::string* text = value();
        if (text == nullptr || text->empty()) return wrong(arg + " needs a file, or '-'");
        options.command = arg == "--export" ? Command::kExport : Command::kImport;
        options.file = *text;
      }
    } else {
      return wrong("unknown option '" + arg + "'");
    }
  }
  if (options.reseed && options.command != Command::kServe)
    return wrong(
        "--reseed starts the service: it does not go with --history, --restore, --export, --import, "
        "--reset-password or --setup-code");
  return options;
}

std::filesystem::path default_data_dir() {
  if (auto xdg = absolute_env("XDG_DATA_HOME"); !xdg.empty()) return xdg / "kioskadmin" / "config-service";
  if (auto home = absolute_env("HOME"); !home.empty())
    return home / ".local" / "share" / "kioskadmin" / "config-service";
  return {};
}

std::filesystem::path default_seed_file() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    auto beside = exe.parent_path() / "seed.json";
    if (std::filesystem::exists(beside, error)) return beside;
  }
  return KIOSK_CONFIG_SEED_FILE;
}

}  // namespace kiosk::config_service
