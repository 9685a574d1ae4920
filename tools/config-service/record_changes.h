// What a save changed: the record keys whose values differ between two records, the kiosk texts
// named by their dotted paths, so a reader finds a save without reading JSON.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace kiosk::config_service {

// Keys of `older` in their order, then those only `newer` has; inside `traduction`, the paths of
// the texts that differ ("traduction.panierbar.articles").
std::vector<std::string> changed_keys(const nlohmann::ordered_json& older, const nlohmann::ordered_json& newer);

}  // namespace kiosk::config_service
