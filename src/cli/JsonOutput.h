#pragma once

#include <iosfwd>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/cards/CardRecord.h"
#include "core/config/DeviceConfig.h"
#include "core/fleet/ContentDifferences.h"
#include "core/fleet/DeviceReading.h"

namespace zr::cli {

// zrctl's results as JSON (--json). The keys are stable; the README lists them.
using Json = nlohmann::ordered_json;

// One document (or one line of JSON Lines) on standard output: compact, UTF-8, a text
// that is not valid UTF-8 has its bad bytes replaced.
void printJson(std::ostream& out, const Json& document);

// {"type", "caps", "title", "serial", "version", "firmware"}; "serial" and "version" are
// null when they were not read.
Json identityJson(const fleet::IdentifiedDevice& device);
// {"layout": "fuel"|"reader", "raw", "fields": {name: value}}
Json configJson(const config::DeviceConfig& block);
// {"number", "number_text", "status", "type", "name", "format", "category", "mode",
// "limit"}: codes as numbers, "number_text" in the card's own number form.
Json cardJson(const cards::TInfoRow& card);
// {"equal", "count", "config": [{"name", "control", "caption", "a", "b"}],
//  "identifier", "protection_level", "surname_mode": {"a", "b"} or null,
//  "cards": {"added": [card], "removed": [card],
//            "changed": [{"number", "number_text", "fields": [{"column", "a", "b"}]}]},
//  "not_compared": [part]}
Json differencesJson(const fleet::ContentDifferences& d);

}  // namespace zr::cli
