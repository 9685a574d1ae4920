/*
 * Runs one thread per client, each with its own connection and its own slot of figures, then
 * merges the slots into one total. A client cycles through a fixed mix of requests, judges each
 * answer by its status, and takes new session tokens from its password checks. What the clients
 * share and change is two sets under `mutex_`: a record enters `sent_` before its PUT leaves and
 * `acknowledged_` after its 200. The record of a GET answered 200 is looked up in `sent_`.
 */
#include "load_driver.h"

#include <httplib.h>

namespace kiosk::config_service::testing {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Capped at ten texts, for each client and again in the merged total; the counters still count the
// rest.
void note(LoadFigures& figures, std::string problem) {
  if (figures.problems.size() < 10) figures.problems.push_back(std::move(problem));
}

}  // namespace

// A GET may be answered before the first PUT, so `save_body` must match the record stored at the
// start, or such reads count as foreign.
LoadDriver::LoadDriver(LoadSettings settings) : settings_(std::move(settings)) {
  std::lock_guard lock(mutex_);
  sent_.insert(stored_form(settings_.save_body));  // the record before the load
}

// Records are compared as exact text and ordered_json keeps insertion order, so `_id` goes first,
// one inside the body is dropped, and the other keys keep the body's order.
std::string LoadDriver::stored_form(const Json& body) const {
  Json record{{"_id", settings_.id}};
  for (const auto& [key, value] : body.items())
    if (key != "_id") record[key] = value;
  return record.dump();
}

std::set<std::string> LoadDriver::sent_records() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::set<std::string> LoadDriver::acknowledged_records() const {
  std::lock_guard lock(mutex_);
  return acknowledged_;
}

LoadFigures LoadDriver::run(const std::atomic<bool>& stop) {
  const auto end = Clock::now() + settings_.duration;
  // Sized before any thread starts, so each client's reference stays valid and its slot needs no
  // lock.
  std::vector<LoadFigures> each(static_cast<std::size_t>(settings_.clients));
  std::vector<std::thread> threads;
  for (int i = 0; i < settings_.clients; ++i)
    threads.emplace_back([&, i] { client(i, stop, end, each[static_cast<std::size_t>(i)]); });
  for (auto& thread : threads) thread.join();
  LoadFigures all;
  for (auto& figures : each) {
    for (const auto& [key, count] : figures.requests) all.requests[key] += count;
    for (const auto& [key, count] : figures.statuses) all.statuses[key] += count;
    all.unexpected += figures.unexpected;
    all.failed_connections += figures.failed_connections;
    all.foreign_records += figures.foreign_records;
    for (auto& problem : figures.problems) note(all, problem);
    all.latencies_ms.insert(all.latencies_ms.end(), figures.latencies_ms.begin(), figures.latencies_ms.end());
  }
  return all;
}

void LoadDriver::client(int index, const std::atomic<bool>& stop, Clock::time_point end, LoadFigures& figures) {
  httplib::Client cli("127.0.0.1", settings_.port);
  cli.set_read_timeout(60, 0);
  cli.set_keep_alive(true);
  const std::string put_path = "/configuration/" + settings_.id;
  // Saves present the session given, then the one each right check of this client opens.
  httplib::Headers session{{"Authorization", "Bearer " + settings_.token}};
  // On no answer, a status outside 2xx or a body without a string `token`, returns false and keeps
  // the former session; the parse reports bad JSON without throwing.
  auto take_session = [&](const httplib::Result& res) {
    if (!res || res->status / 100 != 2) return false;
    const Json body = Json::parse(res->body, nullptr, false);
    if (!body.is_object() || !body.contains("token") || !body["token"].is_string()) return false;
    session = {{"Authorization", "Bearer " + body["token"].get<std::string>()}};
    return true;
  };
  // Both ends are checked between requests only, so a request in progress finishes first and `run`
  // can outlast the duration.
  for (long n = 0; !stop && Clock::now() < end; ++n) {
    const auto started = Clock::now();
    std::string method;
    std::string stored;
    // One request of the mix: a password check in ten (one in four of them wrong), four saves,
    // five reads.
    auto res = [&]() -> httplib::Result {
      switch (n % 10) {
        case 0: {
          method = "POST";
          // n = 30, 70 and 110 send the wrong password; n = 0, 10 and 20 the right one.
          const bool wrong = (n / 10) % 4 == 3;
          return cli.Post("/configuration/password/validation",
                          Json{{"id", settings_.id}, {"password", wrong ? "mauvais" : settings_.password}}.dump(),
                          "application/json");
        }
        case 1:
        case 3:
        case 5:
        case 7: {
          method = "PUT";
          Json body = settings_.save_body;
          // `index` and `n` make each save unique within a run: client 2 at n = 13 sends "client 2
          // save 13", 6013 times 'c' and a `delai` of 73.
          body["nomRestaurant"] = "client " + std::to_string(index) + " save " + std::to_string(n);
          // Larger than a page, so a torn write would show.
          body["adresseRestaurant"] =
              std::string(6000 + static_cast<std::size_t>(n % 977), static_cast<char>('a' + index));
          body["delai"] = 60 + n;
          stored = stored_form(body);
          {
            // Another client may read this record before the PUT's answer arrives here, hence the
            // insert first. The lock ends before the request, so saves can overlap.
            std::lock_guard lock(mutex_);
            sent_.insert(stored);
          }
          return cli.Put(put_path, session, body.dump(), "application/json");
        }
        default: method = "GET"; return cli.Get("/configuration");
      }
    }();
    if (!res) {
      ++figures.failed_connections;
      note(figures, method + ": no answer (" + httplib::to_string(res.error()) + ")");
      continue;
    }
    figures.latencies_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    ++figures.requests[method];
    ++figures.statuses[method + " " + std::to_string(res->status)];
    const int status = res->status;
    const bool expected = method == "GET"   ? status == 200
                          : method == "PUT" ? status == 200
                                            : status == 200 || status == 403 || status == 429;
    if (!expected) {
      ++figures.unexpected;
      note(figures, method + " answered " + std::to_string(status) + ": " + res->body.substr(0, 200));
      continue;
    }
    // Only a POST answered 200 reaches `take_session`; a 403 or 429 leaves the session as it was.
    if (method == "POST" && status == 200 && !take_session(res)) {
      ++figures.unexpected;
      note(figures, "POST 200 without a session token: " + res->body.substr(0, 200));
    } else if (method == "PUT") {
      std::lock_guard lock(mutex_);
      acknowledged_.insert(stored);
    } else if (method == "GET") {
      const Json record = Json::parse(res->body, nullptr, false);
      std::lock_guard lock(mutex_);
      if (record.is_discarded() || !sent_.count(record.dump())) {
        ++figures.foreign_records;
        note(figures, "GET: a record no client saved: " + res->body.substr(0, 120));
      }
    }
  }
}

}  // namespace kiosk::config_service::testing
