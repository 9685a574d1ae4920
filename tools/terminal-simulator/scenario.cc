/*
 * Turns the JSON text of a scenario into the Scenario that the terminal plays, refusing whatever
 * it does not recognise. Parsing goes top down, from the root object through the step lists to
 * single steps and their field maps. Each level passes down a path such as "receives[2].fields",
 * so the one exception that ends a failed parse names the spot. The built-in scenario takes the
 * same route.
 */
#include "scenario.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace kiosk::simulator {
namespace {

using nlohmann::json;

// The included file has to supply the whole initialiser, since only the semicolon follows it here.
constexpr char kDefaultScenario[] =
#include "default_scenario.inc"
    ;

[[noreturn]] void invalid(const std::string& where, const std::string& why) {
  throw std::runtime_error(where + ": " + why);
}

// A misspelt key would otherwise be ignored and its default played silently. The caller has
// already checked that the value is an object.
void only_keys(const json& object, const std::set<std::string>& allowed, const std::string& where) {
  for (const auto& [key, value] : object.items())
    if (!allowed.contains(key)) invalid(where, "unknown key \"" + key + "\"");
}

std::int32_t to_int32(const json& value, const std::string& where) {
  // A number written with a fraction, such as 1.0, is refused too.
  if (!value.is_number_integer()) invalid(where, "expected an integer");
  // Read as 64 bits so the range is checked before narrowing: 2147483648 is refused instead of
  // turning negative.
  auto number = value.get<std::int64_t>();
  if (number < INT32_MIN || number > INT32_MAX) invalid(where, "out of the 32-bit range");
  return static_cast<std::int32_t>(number);
}

// Two digits make one byte: "0aff" gives the bytes 0x0A and 0xFF, and an empty text gives no
// bytes.
std::string from_hex(const std::string& hex, const std::string& where) {
  if (hex.size() % 2 != 0) invalid(where, "odd number of hex digits");
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned byte = 0;
    auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
    // from_chars stops without an error at the first character that is no digit, so "4g" reads as
    // 4; only the end position shows that the pair was incomplete.
    if (error != std::errc() || end != hex.data() + i + 2) invalid(where, "not hex digits: " + hex.substr(i, 2));
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

Fields parse_fields(const json& value, const std::string& where) {
  if (!value.is_object()) invalid(where, "expected an object of fields");
  Fields fields;
  for (const auto& [name, field] : value.items()) {
    std::string field_where = where + "." + name;
    if (field.is_null()) {
      fields[name] = std::nullopt;  // listed, yet answered as a null pointer
    } else if (field.is_string()) {
      fields[name] = field.get<std::string>();
    } else if (field.is_object() && field.size() == 1 && field.contains("hex") && field["hex"].is_string()) {
      fields[name] = from_hex(field["hex"].get<std::string>(), field_where);  // any bytes, even invalid UTF-8
    } else {
      invalid(field_where, "expected a string, null or {\"hex\": \"...\"}");
    }
  }
  return fields;
}

Step parse_step(const json& value, const std::string& where, bool with_fields) {
  Step step;
  // The short form: a bare 0 means result 0, no delay and no change of fields.
  if (value.is_number()) {
    step.result = to_int32(value, where);
    return step;
  }
  if (!value.is_object()) invalid(where, "expected an integer or an object");
  if (with_fields)
    only_keys(value, {"result", "delay_ms", "fields"}, where);
  else
    only_keys(value, {"result", "delay_ms"}, where);
  // The default result of 1 in Step serves steps left out altogether; a step written as an object
  // must name its own.
  if (!value.contains("result")) invalid(where, "missing \"result\"");
  step.result = to_int32(value["result"], where + ".result");
  if (value.contains("delay_ms")) {
    std::int32_t delay = to_int32(value["delay_ms"], where + ".delay_ms");
    if (delay < 0) invalid(where + ".delay_ms", "negative");
    step.delay = std::chrono::milliseconds(delay);
  }
  // Only receive steps get here with fields, as the key check above refuses them elsewhere. An
  // empty object differs from a missing key: it clears what the message held.
  if (value.contains("fields")) step.fields = parse_fields(value["fields"], where + ".fields");
  return step;
}

std::vector<Step> parse_steps(const json& value, const std::string& where, bool with_fields) {
  if (!value.is_array()) invalid(where, "expected an array");
  std::vector<Step> steps;
  for (size_t i = 0; i < value.size(); ++i)
    steps.push_back(parse_step(value[i], where + "[" + std::to_string(i) + "]", with_fields));
  return steps;
}

}  // namespace

Scenario parse_scenario(const std::string& json_text) {
  json root;
  try {
    root = json::parse(json_text);
  } catch (const json::parse_error& error) {
    throw std::runtime_error(std::string("not JSON: ") + error.what());
  }
  if (!root.is_object()) invalid("scenario", "expected an object");
  // A "description" is accepted for the reader of the file but its value is not used.
  only_keys(root, {"description", "init", "sends", "send_otherwise", "receives", "receive_otherwise"}, "scenario");
  // Absent keys keep the defaults of the struct: init and sends answer 1, receives answer 0.
  Scenario scenario;
  if (root.contains("init")) scenario.init = parse_step(root["init"], "init", false);
  if (root.contains("sends")) scenario.sends = parse_steps(root["sends"], "sends", false);
  if (root.contains("send_otherwise"))
    scenario.send_otherwise = parse_step(root["send_otherwise"], "send_otherwise", false);
  if (root.contains("receives")) scenario.receives = parse_steps(root["receives"], "receives", true);
  if (root.contains("receive_otherwise"))
    scenario.receive_otherwise = parse_step(root["receive_otherwise"], "receive_otherwise", true);
  return scenario;
}

Scenario default_scenario() { return parse_scenario(kDefaultScenario); }

}  // namespace kiosk::simulator
