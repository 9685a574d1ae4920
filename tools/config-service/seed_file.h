// The seed: the record stored when the data file holds none (or on --reseed), read from a JSON file.
#pragma once
#include <filesystem>

#include "problem.h"
#include "store.h"

namespace kiosk::config_service {

// The seed must be a record the service itself would accept, with no password behind it.
Result<StoredRecord> read_seed(const std::filesystem::path& file);

// Stores the seed when the file holds no record, or always when `reseed`. `seed_file` empty:
// the default seed.
Result<void> store_seed_if_needed(Store& store, const std::filesystem::path& seed_file, bool reseed);

}  // namespace kiosk::config_service
