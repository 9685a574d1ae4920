/*
 * Reads the seed file into a StoredRecord and puts it in the store when one is needed. read_seed
 * applies the rules of a save through check_record, then adds its own on firstConnection; its
 * problems carry status 0 and the file's name. store_seed_if_needed resets the store only once the
 * whole seed has been accepted.
 */
#include "seed_file.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <string>

#include "command_line.h"
#include "json_input/json_nesting.h"
#include "record_keys.h"
#include "record_rules.h"

namespace kiosk::config_service {

Result<StoredRecord> read_seed(const std::filesystem::path& file) {
  auto wrong = [&file](const std::string& text) { return problem(0, file.string() + text); };
  std::ifstream in(file, std::ios::binary);
  if (!in) return problem(0, "cannot read the seed " + file.string());
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Must come before the parse, so that a file nested too deep is never built as a value.
  if (json_input::find_excess_nesting(text))
    return wrong(" nests deeper than " + std::to_string(json_input::kMaxNesting) + " levels");
  const auto seed = nlohmann::ordered_json::parse(text, nullptr, false);
  if (seed.is_discarded() || !seed.is_object()) return wrong(" is not a JSON object");
  // contains goes first, because operator[] on a const object requires the key to exist.
  if (!seed.contains("_id") || !seed["_id"].is_string() || seed["_id"].get<std::string>().empty())
    return wrong(" lacks a text _id");
  const std::string id = seed["_id"];
  // The id is the seed's own, so the _id comparison in check_record holds by construction.
  if (auto checked = check_record(seed, id); !checked) {
    // Every missing key, each after the file's name, as an import reports them.
    Problem found = checked.error();
    found.status = 0;
    found.text = file.string() + ": " + found.text;
    for (auto& text : found.missing) text = file.string() + ": " + text;
    return found;
  }
  if (!seed[record_key::firstConnection].get<bool>())
    return wrong(": " + std::string(record_key::firstConnection) + " must be true, as no password exists yet");
  return StoredRecord{id, seed.dump()};
}

// A stored record without `reseed` ends it before the file is opened, so a missing seed does no
// harm then. Otherwise Store::reset also drops the passwords and sessions and moves the old record
// to the history.
Result<void> store_seed_if_needed(Store& store, const std::filesystem::path& seed_file, bool reseed) {
  const auto current = store.record();
  if (!current) return current.error();
  if (*current && !reseed) return {};
  const auto seed = read_seed(seed_file.empty() ? default_seed_file() : seed_file);
  if (!seed) return seed.error();
  return store.reset(*seed);
}

}  // namespace kiosk::config_service
