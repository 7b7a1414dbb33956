/*
 * Turns the program's results into JSON: device identities, configuration blocks, cards and the
 * differences between two device contents. The builders only return values and keep no state; the
 * differences builder reuses the card builder, so a card looks the same in a listing and in a
 * comparison. The caller hands the finished document to the printing function, which writes it as
 * one line.
 */
#include "cli/JsonOutput.h"

#include <ostream>

#include "core/cards/CardNumber.h"
#include "core/config/ConfigFields.h"
#include "core/link/DeviceType.h"
#include "core/platform/HexText.h"

namespace zr::cli {

void printJson(std::ostream& out, const Json& document) {
    out << document.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    // Flushed per document, so a program reading through a pipe gets each line as soon as it is
    // done.
    out.flush();
}

Json identityJson(const fleet::IdentifiedDevice& d) {
    const link::DeviceIdentity& id = d.identity;
    return {{"type", id.typeCode},
            {"caps", id.caps},
            {"title", link::typeTitle(id.typeCode, id.caps)},
            {"serial", d.serialRead ? Json(id.serial) : Json(nullptr)},
            {"version", d.versionRead ? Json(id.versionText) : Json(nullptr)},
            {"firmware", id.firmwareVersion}};
}

Json configJson(const config::DeviceConfig& block) {
    // Starts as an object so that a block without field lines gives {} and not null.
    Json fields = Json::object();
    for (const auto& line : config::configFieldLines(block)) fields[line.name] = line.value;
    return {{"layout", config::layoutOf(block) == config::BlockLayout::Fuel ? "fuel" : "reader"},
            {"raw", platform::toHex(config::encodeConfig(block))},
            {"fields", fields}};
}

Json cardJson(const cards::TInfoRow& c) {
    return {{"number", c.number},
            {"number_text", cards::formatCardNumber(c.number, c.format)},
            {"status", c.status},
            {"type", c.cardType},
            {"name", c.name},
            {"format", c.format},
            {"category", c.category},
            {"mode", c.mode},
            {"limit", c.limit}};
}

namespace {

Json change(const std::optional<fleet::ValueChange>& c) {
    return c ? Json{{"a", c->a}, {"b", c->b}} : Json(nullptr);
}

Json cardsJson(const cards::CardList& list) {
    // An explicit array, so an empty list prints as [] and not null.
    Json out = Json::array();
    for (const auto& card : list) out.push_back(cardJson(card));
    return out;
}

}  // namespace

Json differencesJson(const fleet::ContentDifferences& d) {
    // In the configuration list "a" is the value that was meant and "b" the one read back from the
    // device.
    Json config = Json::array();
    for (const auto& f : d.config)
        config.push_back({{"name", config::fieldNameOfControl(f.control)},
                          {"control", f.control},
                          {"caption", f.caption},
                          {"a", f.meantValue},
                          {"b", f.readValue}});
    Json changed = Json::array();
    for (const auto& c : d.cards.changed) {
        // One entry per changed card, with a nested list that names just the columns that differ.
        Json fields = Json::array();
        for (const auto& f : c.fields)
            fields.push_back({{"column", f.column}, {"a", f.value.a}, {"b", f.value.b}});
        changed.push_back({{"number", c.number}, {"number_text", c.numberText}, {"fields", fields}});
    }
    Json notCompared = Json::array();
    for (const fleet::Part part : d.notCompared) notCompared.push_back(fleet::partName(part));
    return {{"equal", d.equal()},
            {"count", d.count()},
            {"config", config},
            {"identifier", change(d.identifier)},
            {"protection_level", change(d.protectionLevel)},
            {"surname_mode", change(d.surnameMode)},
            {"cards",
             {{"added", cardsJson(d.cards.added)},
              {"removed", cardsJson(d.cards.removed)},
              {"changed", changed}}},
            {"not_compared", notCompared}};
}

}  // namespace zr::cli
