#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cards/CardRecord.h"
#include "core/config/ConfigDifferences.h"
#include "core/fleet/DeviceContents.h"
#include "core/fleet/DeviceReading.h"

namespace zr::fleet {

// Two values of a part, as the window shows them, in the language of the run.
struct ValueChange {
    std::string a;
    std::string b;
    bool operator==(const ValueChange&) const = default;
};

// One cell of a card that the two lists hold otherwise, by its column title.
struct CardFieldChange {
    std::string column;
    ValueChange value;
    bool operator==(const CardFieldChange&) const = default;
};

struct CardChange {
    std::uint64_t number = 0;
    std::string numberText;  // in the card's own number form, as the table shows it
    std::vector<CardFieldChange> fields;
};

// From list A to list B, by card number: cards only B has, cards only A has, and cards
// both have with other cells. A number that a list holds twice pairs up in list order.
struct CardDifferences {
    std::vector<cards::TInfoRow> added;
    std::vector<cards::TInfoRow> removed;
    std::vector<CardChange> changed;
    bool empty() const { return added.empty() && removed.empty() && changed.empty(); }
};

// What A holds otherwise than B, part by part. A part that only one side has is not
// compared and is named in `notCompared`.
struct ContentDifferences {
    std::vector<config::ConfigFieldDifference> config;  // meantValue is A's, readValue B's
    std::optional<ValueChange> identifier;
    std::optional<ValueChange> protectionLevel;  // as the level box shows it
    std::optional<ValueChange> surnameMode;      // "yes" / "no": names stored in the device
    CardDifferences cards;
    std::vector<Part> notCompared;

    bool equal() const {
        return config.empty() && !identifier && !protectionLevel && !surnameMode &&
               cards.empty();
    }
    // Differing fields and cards, each counted once.
    std::size_t count() const;
};

ContentDifferences compareContents(const DeviceContents& a, const DeviceContents& b);

// The cards of two lists by number; `fuelController` compares the cells only fuel
// controllers keep (category, mode, limit) too.
CardDifferences compareCardLists(const cards::CardList& a, const cards::CardList& b,
                                 bool fuelController);

// The protection level as the level box shows it: "Нет защиты" / "No protection" ...
std::string protectionLevelText(std::uint16_t level);

// Lines that tell the differences to a person, one per field or card, in the language
// of the run: "Порядок выдачи топлива: Заправщик -> По любой карте".
std::vector<std::string> differenceLines(const ContentDifferences& d);

// The same differences as rows of a table: what differs, and how A and B hold it ("" where
// one side lacks it: a card only the other list has).
struct DifferenceRow {
    std::string what;
    std::string a;
    std::string b;
    bool operator==(const DifferenceRow&) const = default;
};
std::vector<DifferenceRow> differenceRows(const ContentDifferences& d);

}  // namespace zr::fleet
