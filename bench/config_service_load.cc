// The reference configuration service under load on loopback: 8 clients mixing reads, saves and
// password checks (a password check every tenth request, one in four wrong), beside one client
// alone doing the same mix (the baseline). Every answer is checked against the protocol and
// every record read against the records saved.
//   config_service_load [seconds]   (default 60; the baseline runs a sixth of it)
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "load_driver.h"
#include "service_process.h"

namespace fs = std::filesystem;
using kiosk::config_service::testing::LoadDriver;
using kiosk::config_service::testing::LoadFigures;
using kiosk::config_service::testing::LoadSettings;
using kiosk::config_service::testing::ServiceProcess;
using Json = nlohmann::ordered_json;

namespace {

// Works on its own copy of the values, so the sort leaves the caller's order alone. The index is p
// times the count, cut to a whole number: p 0.5 of 10 values gives index 5, the sixth smallest. No
// values give 0.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The clamp keeps p 1.0 in range: with 10 values the product is 10, one past the end, and index
  // 9 is used.
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// Returns the verdict main exits with: true when the unexpected, failed and foreign counts are all
// zero. Latencies and problem lines are printed but do not decide it.
bool print(const char* label, const LoadFigures& figures, double seconds) {
  long total = 0;
  for (const auto& [method, count] : figures.requests) total += count;
  std::printf(
      "%-10s %8ld requests  %7.0f /s  p50 %6.1f ms  p99 %7.1f ms  unexpected %ld  no answer %ld  foreign records %ld\n",
      label, total, static_cast<double>(total) / seconds, percentile(figures.latencies_ms, 0.5),
      percentile(figures.latencies_ms, 0.99), figures.unexpected, figures.failed_connections, figures.foreign_records);
  std::printf("           ");
  for (const auto& [status, count] : figures.statuses) std::printf(" %s: %ld", status.c_str(), count);
  std::printf("\n");
  for (const auto& problem : figures.problems) std::printf("           ! %s\n", problem.c_str());
  return figures.unexpected == 0 && figures.failed_connections == 0 && figures.foreign_records == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, so such an argument runs for 1 second.
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  // mkdtemp writes the final name over the X's, hence an array and not a pointer to a literal.
  char pattern[] = "/tmp/kiosk-service-load-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  std::string failure;
  // Port 0 is only the request; the clients below connect to what service->port() reports.
  auto service = ServiceProcess::start({"--port", "0", "--data", (dir / "data").string(), "--reseed"},
                                       dir / "service.log", &failure);
  if (!service) {
    std::fprintf(stderr, "cannot start the service: %s\n", failure.c_str());
    return 1;
  }
  httplib::Client cli("127.0.0.1", service->port());
  const Json record = Json::parse(cli.Get("/configuration")->body);
  const std::string id = record["_id"];
  const auto created =
      cli.Post("/configuration/password", Json{{"id", id}, {"password", "Cassoulet"}}.dump(), "application/json");
  // The id travels in the path of the PUT, so it is taken out of the body.
  Json body = record;
  body.erase("_id");
  body["firstConnection"] = false;
  // Saves need the session the password opened.
  const std::string token = created ? Json::parse(created->body, nullptr, false).value("token", "") : "";
  cli.Put("/configuration/" + id, {{"Authorization", "Bearer " + token}}, body.dump(), "application/json");

  LoadSettings settings{.port = service->port(), .id = id, .save_body = body, .password = "Cassoulet", .token = token};
  // Nothing here sets it, so the durations in the settings bound both runs.
  std::atomic<bool> stop{false};
  std::printf("configuration service, mixed load (GET 5 : PUT 4 : password check 1), %d s\n", seconds);
  settings.clients = 1;
  // 60 seconds give a baseline of 10; anything under 6 divides to 0 and is lifted to 1.
  settings.duration = std::chrono::seconds(std::max(1, seconds / 6));
  // The duration counts milliseconds, so 10 s is 10000 / 1000.0 = 10 for the rate.
  const bool baseline_ok = print("1 client", LoadDriver(settings).run(stop), settings.duration.count() / 1000.0);
  settings.clients = 8;
  settings.duration = std::chrono::seconds(seconds);
  const bool load_ok = print("8 clients", LoadDriver(settings).run(stop), seconds);
  std::printf("target: no answer outside the protocol, every GET a whole saved record\n");
  // Stopped before the folder goes, because its data and its log live in there.
  service->stop();
  fs::remove_all(dir);
  return baseline_ok && load_ok ? 0 : 1;
}
