#include <glib.h>

#include "platform/process_start.h"

namespace kiosk::platform {

Result<long> start_detached(const std::string& program, const std::vector<std::string>& args,
                            const std::string& folder) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the program through an intermediate child that
  // exits at once (double fork): the program is adopted by init, so no zombie is ever left and no
  // SIGCHLD handler of the process (GTK's, WebKit's) is disturbed. The answered identifier is the
  // program's own, and a failed exec comes back as an error. Descriptors other than the standard
  // streams are closed in the child.
  GPid pid = 0;
  GError* error = nullptr;
  if (!g_spawn_async(folder.empty() ? nullptr : folder.c_str(), argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                     nullptr, &pid, &error)) {
    Error failed{error && error->message && *error->message ? error->message : "unknown error"};
    g_clear_error(&error);
    return failed;
  }
  return static_cast<long>(pid);
}

}  // namespace kiosk::platform
