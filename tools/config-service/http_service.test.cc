// The protocol's requests over real HTTP: the first record served, requests that are no save
// of a known record, bodies bounded before they are read, CORS and Host guards, a log without
// bodies, and a mixed load that gets only protocol answers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include "config_service_test_support.h"
#include "load_driver.h"
#include "request_bodies.h"

namespace kiosk::config_service {
namespace {

using testing::ConfigServiceLoadTest;
using testing::ConfigServiceTest;
using testing::connect_raw;
using testing::Json;
using testing::LoadDriver;
using testing::LoadSettings;
using testing::read_bytes;
using testing::status_without_body;

// The GET handler sends the stored text unchanged, so comparing the parsed body with seed_ covers
// every field at once.
TEST_F(ConfigServiceTest, FirstStartServesTheSeedRecord) {
  auto res = client().Get("/configuration");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
  const Json record = Json::parse(res->body);
  EXPECT_EQ(record, seed_);
  // Equality with seed_ would still hold if the seed itself lost a field, so its size is pinned
  // apart; adding or removing a record field means changing this number.
  EXPECT_EQ(record.size(), 38u);
  EXPECT_EQ(record["firstConnection"], true);
}

TEST_F(ConfigServiceTest, RequestsThatAreNotSavesOfAKnownRecord) {
  // Without an open session, a PUT to the known record would end in 401 before its type or content
  // is looked at, and the 415 and 406 cases would never be reached.
  login();
  const std::string body = save_body().dump();
  // The two 404s come by different ways: "inconnu" is refused by the guard, which looks the
  // identifier up before the session, while an empty identifier passes the guard and then matches
  // no route, since the pattern wants at least one character after the slash.
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    std::string content_type;
    int status;
  } cases[] = {
      {"unknown identifier", "/configuration/inconnu", body, "application/json", 404},
      {"no identifier", "/configuration/", body, "application/json", 404},
      {"plain text", "/configuration/" + id_, body, "text/plain", 415},
      {"form", "/configuration/" + id_, "a=1", "application/x-www-form-urlencoded", 415},
      {"not JSON", "/configuration/" + id_, "{\"delai\": ", "application/json", 415},
      {"JSON list", "/configuration/" + id_, "[1, 2]", "application/json", 406},
      {"charset parameter", "/configuration/" + id_, body, "application/json; charset=utf-8", 200},
      {"over the size cap", "/configuration/" + id_, std::string(kMaxBodyBytes + 1, ' '), "application/json", 413},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = client().Put(c.path.c_str(), session(), c.body, c.content_type.c_str());
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, c.status);
    // With exceptions turned off, a body that is not JSON parses to a discarded value, which is no
    // string: the check fails and prints the body instead of throwing.
    if (c.status != 200) {
      EXPECT_TRUE(Json::parse(res->body, nullptr, false).is_string()) << res->body;
    }
  }
  // DELETE is not among the methods that must announce a length, so the guard lets it through and
  // the 404 comes from the router, which has no handler for it.
  auto res = client().Delete("/configuration");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

TEST_F(ConfigServiceTest, BodiesAreBoundedBeforeTheyAreRead) {
  login();
  // The port is part of the name the guard compares; without it every case below would stop at
  // 403.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  const std::string put = "PUT /configuration/" + id_ + " HTTP/1.1\r\n" + host + "Content-Type: application/json\r\n";
  // Kept apart from `put` so that one case can leave it out and reach the 401.
  const std::string session = "Authorization: Bearer " + token_ + "\r\n";
  const std::string check =
      "POST /configuration/password/validation HTTP/1.1\r\n" + host + "Content-Type: application/json\r\n";
  // The guard checks host, origin, framing and session in that order, and the first failure gives
  // the status. So the save without a session must announce a length within kMaxBodyBytes, or 413
  // would come before 401. Among the lengths, the long row of nines overflows 64 bits and counts
  // as too large (413), while "12abc" parses as 12 with text left over and is malformed (400).
  struct Case {
    const char* name;
    std::string head;
    int status;
  } cases[] = {
      {"chunked save", put + session + "Transfer-Encoding: chunked\r\n\r\n", 411},
      {"chunked check", check + "Transfer-Encoding: chunked\r\n\r\n", 411},
      {"chunked and a length", put + session + "Transfer-Encoding: chunked\r\nContent-Length: 10\r\n\r\n", 411},
      {"chunked request of another method",
       "PATCH /configuration HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 411},
      {"save without a length", put + session + "\r\n", 411},
      {"check without a length", check + "\r\n", 411},
      {"length over the cap", put + session + "Content-Length: 150000000\r\n\r\n", 413},
      {"length beyond any number", put + session + "Content-Length: 99999999999999999999999999\r\n\r\n", 413},
      {"length not a number", put + session + "Content-Length: 12abc\r\n\r\n", 400},
      {"length given twice", put + session + "Content-Length: 10\r\nContent-Length: 20\r\n\r\n", 400},
      {"compressed body", put + session + "Content-Encoding: gzip\r\nContent-Length: 100\r\n\r\n", 415},
      {"save without a session", put + "Content-Length: 1000000\r\n\r\n", 401},
      {"another host",
       "PUT /configuration/" + id_ + " HTTP/1.1\r\nHost: evil.example\r\nContent-Length: 1000000\r\n\r\n", 403},
      {"a foreign page", put + session + "Origin: http://evil.example\r\nContent-Length: 1000000\r\n\r\n", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the head is given, never the body it announces, so the status has to come from the
    // headers alone.
    EXPECT_EQ(status_without_body(port(), c.head, std::chrono::seconds(5)), c.status);
  }

  // A chunked save of 150 MB is refused at once; the service reads none of it and its memory
  // stays where it was.
  auto peak_kib = [this] {
    // VmHWM is the peak resident size, which does not fall when memory is freed, so even a
    // short-lived buffer shows up in the later reading.
    std::ifstream status("/proc/" + std::to_string(service_->pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0L;
  };
  // Taken after the cases above, so the difference covers only the two floods that follow.
  const long before = peak_kib();
  int fd = -1;
  EXPECT_EQ(
      status_without_body(port(), put + session + "Transfer-Encoding: chunked\r\n\r\n", std::chrono::seconds(5), &fd),
      411);
  // Sends `block` 150 times, or until the service stops taking it; true when all of it went.
  auto all_taken = [](int sock, const std::string& block) {
    std::size_t sent = 0;
    for (int i = 0; i < 150; ++i) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
      // would end the test process.
      const ssize_t n = send(sock, block.data(), block.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    // The socket is closed here, so the caller must not use it again; `fd` gets a new connection
    // before the second flood.
    close(sock);
    // Socket buffers may accept some blocks after the service has stopped reading, so only the
    // full total counts as taken.
    return sent == std::size_t{150} * block.size();
  };
  // The chunk size is hexadecimal: 100000 announces 0x100000 bytes, exactly the 1 MiB that
  // follows, so each block is a well-formed chunk.
  EXPECT_FALSE(all_taken(fd, "100000\r\n" + std::string(0x100000, '[') + "\r\n")) << "the service kept reading";
  // A header without end is cut off at the request's byte budget too.
  fd = connect_raw(port());
  // The header line never ends, so the guard, which needs parsed headers, does not get to run; the
  // cut has to come while the head is still being read.
  const std::string flood = "GET /configuration HTTP/1.1\r\n" + host + "X-Flood: ";
  send(fd, flood.data(), flood.size(), MSG_NOSIGNAL);
  EXPECT_FALSE(all_taken(fd, std::string(0x100000, 'a'))) << "the service kept reading";
  // The bound is 16 MiB, against about 150 MiB offered by each flood.
  EXPECT_LT(peak_kib() - before, 16 * 1024) << "peak memory grew from " << before << " KiB";
  EXPECT_EQ(get_record()["nomBorne"], seed_["nomBorne"]);
}

TEST_F(ConfigServiceTest, CorsAnswersOnlyTheExactAllowedOrigins) {
  // The first two cases hold together only if the option adds to the default origin instead of
  // replacing it.
  start({"--allow-origin", "http://127.0.0.1:5173"});
  login();
  struct Case {
    const char* origin;
    bool allowed;
  } cases[] = {
      {"kiosk://localhost", true},
      {"http://127.0.0.1:5173", true},
      // The page's development server only when the development scripts ask for it.
      {"http://localhost:1420", false},
      {"http://127.0.0.1:1420", false},
      {"http://evil.example", false},
      {"null", false},
      {"kiosk://localhost.evil.example", false},
      {"http://localhost:14200", false},
      {"https://localhost:1420", false},
      {"http://localhost:1420/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    auto get = client().Get("/configuration", {{"Origin", c.origin}});
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, c.allowed ? 200 : 403);
    // A missing header reads as an empty string, so this also proves that a refused origin gets no
    // such header.
    EXPECT_EQ(get->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");

    // The preflight carries no Authorization, as browsers send it, and must succeed without a
    // session.
    auto preflight =
        client().Options(("/configuration/" + id_).c_str(), {{"Origin", c.origin},
                                                             {"Access-Control-Request-Method", "PUT"},
                                                             {"Access-Control-Request-Headers", "content-type"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, c.allowed ? 204 : 403);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
    if (c.allowed) {
      EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("PUT"), std::string::npos);
      EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "Content-Type, Authorization");
    }

    // A refusal the page must read (406) carries the origin too.
    Json body = save_body();
    // This value breaks a record rule: an allowed origin passes the guards and is refused by the
    // handler with 406, a foreign one stops at 403. No turn of the loop changes the record.
    body["delai"] = 1;
    auto save =
        client().Put(("/configuration/" + id_).c_str(), {{"Origin", c.origin}, {"Authorization", "Bearer " + token_}},
                     body.dump(), "application/json");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->status, c.allowed ? 406 : 403);
    EXPECT_EQ(save->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
  }
}

TEST_F(ConfigServiceTest, HostHeaderMustNameThisService) {
  const std::string p = std::to_string(port());
  // The whole value is compared after lowercasing, so LOCALHOST passes, while a missing port, the
  // next port or a longer name does not.
  struct Case {
    std::string host;
    int status;
  } cases[] = {
      {"127.0.0.1:" + p, 200},
      {"localhost:" + p, 200},
      {"LOCALHOST:" + p, 200},
      {"evil.example", 403},
      {"evil.example:" + p, 403},
      {"127.0.0.1", 403},
      {"localhost:" + std::to_string(port() + 1), 403},
      {"127.0.0.1:" + p + ".evil.example", 403},
      {"", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    auto res = client().Get("/configuration", {{"Host", c.host}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    // The origin is an allowed one, so the Host header alone decides between 204 and 403.
    auto preflight =
        client().Options("/configuration",
                         {{"Host", c.host}, {"Origin", "kiosk://localhost"}, {"Access-Control-Request-Method", "GET"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, c.status == 200 ? 204 : 403);
  }
}

TEST_F(ConfigServiceTest, LogNamesRequestsButNoBodies) {
  const std::string secret = "Bouillabaisse-13";
  ASSERT_EQ(post_password("/configuration/password", secret)->status, 201);
  login(secret);
  Json body = save_body();
  // A text found nowhere else in the test, so finding it in the log could only mean that a body
  // was written there.
  body["nomRestaurant"] = "Chez Marcel et fils";
  body["firstConnection"] = true;
  ASSERT_EQ(put(body)->status, 406);
  // The service is stopped before its log is read, so no line is still to come.
  ASSERT_EQ(service_->stop(), 0);
  const std::string log = read_bytes(log_file());
  // Finding an expected line first shows that the log was really written; the absence checks below
  // would also pass on an empty file.
  EXPECT_NE(log.find("POST /configuration/password 201"), std::string::npos) << log;
  EXPECT_EQ(log.find(secret), std::string::npos);
  EXPECT_EQ(log.find("Chez Marcel"), std::string::npos);
  EXPECT_EQ(log.find(token_), std::string::npos);
}

TEST_F(ConfigServiceLoadTest, MixedLoadGetsOnlyProtocolAnswersAndWholeRecords) {
  LoadSettings settings = load_settings();
  settings.duration = std::chrono::seconds(6);
  LoadDriver driver(settings);
  // Never set to true here: the run ends by its duration.
  std::atomic<bool> stop{false};
  const auto figures = driver.run(stop);
  std::string problems;
  for (const auto& problem : figures.problems) problems += problem + "\n";
  EXPECT_EQ(figures.unexpected, 0) << problems;
  EXPECT_EQ(figures.failed_connections, 0) << problems;
  EXPECT_EQ(figures.foreign_records, 0) << problems;
  // at() throws when no request of that method was answered, which fails the test as well.
  EXPECT_GT(figures.requests.at("GET"), 0);
  EXPECT_GT(figures.requests.at("PUT"), 0);
  EXPECT_GT(figures.requests.at("POST"), 0);
  // The last save acknowledged is not necessarily the last committed, but one of them is there.
  EXPECT_EQ(driver.sent_records().count(get_record().dump()), 1u);
}

}  // namespace
}  // namespace kiosk::config_service
