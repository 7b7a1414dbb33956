/*
 * Compares the contents of two devices part by part and renders the result as text.
 * compareContents fills a ContentDifferences: a part both sides have is compared, a part only one
 * side has goes to `notCompared`, and a part neither has leaves no trace. It hands the card lists
 * to compareCardLists, which pairs cards by number. differenceLines and differenceRows then walk
 * the same result in the same order, config fields first and cards last, one as sentences and one
 * as table rows. Captions take the language of the run, and the translated values are already
 * fixed when the comparison is made.
 */
#include "core/fleet/ContentDifferences.h"

#include <map>

#include "core/app/CaptionTable.h"
#include "core/app/Language.h"
#include "core/app/ValueTables.h"
#include "core/cards/CardCells.h"
#include "core/cards/CardNumber.h"

namespace zr::fleet {

using app::tr2;

namespace {

std::string yesNo(bool on) {
    return on ? tr2("да", "yes") : tr2("нет", "no");
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The configuration block decides when there is one, and the type code is asked only without it. A
// type code of no known family gives nullopt, which compares unequal to Fuel, so such a device
// counts as not fuel.
bool fuelFamily(const DeviceContents& c) {
    if (c.config) return config::layoutOf(*c.config) == config::BlockLayout::Fuel;
    return blockFamilyOf(c.identity.typeCode) == BlockFamily::Fuel;
}

// The number is written in the card's own format, and the name follows in brackets only when there
// is one, so a nameless card leaves no empty "()".
std::string cardLine(const char* ru, const char* en, const cards::TInfoRow& card) {
    std::string line = tr2(ru, en) + cards::formatCardNumber(card.number, card.format);
    if (!card.name.empty()) line += " (" + card.name + ")";
    return line;
}

}  // namespace

// Starts from the bare number, which stays as the text when no fitting caption list is found. The
// check for exactly three items is what makes the index `level % 3` valid. Level 4 gives 4 % 3 =
// 1, so the second caption is shown with " (4)" after it, which keeps it apart from a real level 1
// in a comparison.
std::string protectionLevelText(std::uint16_t level) {
    std::string text = std::to_string(level);
    for (const app::ListCaptions& list : app::captionLists())
        if (std::string_view(list.object) == "cbLevelDefence" && list.items.size() == 3)
            text = list.items[level % 3].text();
    // The box shows a level above 2 as another one.
    if (level > 2) text += " (" + std::to_string(level) + ")";
    return text;
}

// Every card of B starts out in `onlyB`, and each card of A takes its partner out of it. A card of
// A without a partner is removed, and what is left in `onlyB` at the end is added. With numbers 1,
// 2 in A and 2, 3 in B, card 1 is removed, 2 is compared cell by cell and 3 is added.
CardDifferences compareCardLists(const cards::CardList& a, const cards::CardList& b,
                                 bool fuelController) {
    static constexpr int kFuelColumns[] = {cards::kColStatus, cards::kColType, cards::kColName,
                                           cards::kColFormat, cards::kColCategory,
                                           cards::kColMode,   cards::kColLimit};
    static constexpr int kReaderColumns[] = {cards::kColStatus, cards::kColType, cards::kColName,
                                             cards::kColFormat};
    const std::span<const int> columns =
        fuelController ? std::span<const int>(kFuelColumns) : std::span<const int>(kReaderColumns);
    const cards::CardCells titles = cards::cardColumnTitles();

    // A multimap, because a list may hold a number twice and each copy needs its own partner. It
    // holds pointers into `b`, so `b` must not change while the map is in use.
    std::multimap<std::uint64_t, const cards::TInfoRow*> onlyB;
    for (const auto& card : b) onlyB.emplace(card.number, &card);
    CardDifferences d;
    for (const auto& card : a) {
        const auto it = onlyB.find(card.number);
        if (it == onlyB.end()) {
            d.removed.push_back(card);
            continue;
        }
        const cards::TInfoRow& other = *it->second;
        // Taken out so that a second card of A with this number cannot pair with the same record.
        // `other` stays valid, since it refers to the record in `b` and not to the map's node.
        onlyB.erase(it);
        CardChange change{card.number, cards::formatCardNumber(card.number, card.format), {}};
        for (const int column : columns) {
            // Cells are compared as the text the table shows, so two records that differ only in
            // something outside these columns count as equal.
            const std::string x = cards::cardCell(card, column);
            const std::string y = cards::cardCell(other, column);
            if (x != y) change.fields.push_back({titles[static_cast<std::size_t>(column)], {x, y}});
        }
        // A pair without a differing cell is dropped here, so each entry of `changed` has at least
        // one field.
        if (!change.fields.empty()) d.changed.push_back(std::move(change));
    }
    // What is left of B, in B's order.
    for (const auto& card : b)
        for (auto it = onlyB.begin(); it != onlyB.end(); ++it)
            if (it->second == &card) {
                // Found by the record's address and not by its number: with two cards of one
                // number in B and one in A, exactly the copy left unpaired is added.
                d.added.push_back(card);
                onlyB.erase(it);
                // The erase has made `it` invalid, so the loop must end before its next increment.
                break;
            }
    return d;
}

ContentDifferences compareContents(const DeviceContents& a, const DeviceContents& b) {
    ContentDifferences d;
    if (a.config && b.config)
        d.config = config::differingFields(*a.config, *b.config);
    else if (a.config || b.config)
        d.notCompared.push_back(Part::Config);

    if (a.identifier && b.identifier) {
        if (*a.identifier != *b.identifier) d.identifier = ValueChange{*a.identifier, *b.identifier};
    } else if (a.identifier || b.identifier) {
        d.notCompared.push_back(Part::Identifier);
    }

    if (a.protectionLevel && b.protectionLevel) {
        if (*a.protectionLevel != *b.protectionLevel)
            d.protectionLevel = ValueChange{protectionLevelText(*a.protectionLevel),
                                            protectionLevelText(*b.protectionLevel)};
    } else if (a.protectionLevel || b.protectionLevel) {
        d.notCompared.push_back(Part::Protection);
    }

    if (a.cards && b.cards) {
        // The mode is compared only along with the card lists. When one side does not know its
        // mode, no difference is recorded and the part is not listed in `notCompared` either.
        if (a.surnameMode && b.surnameMode && *a.surnameMode != *b.surnameMode)
            d.surnameMode = ValueChange{yesNo(*a.surnameMode), yesNo(*b.surnameMode)};
        // Category, mode and limit are compared only when both sides are fuel controllers;
        // otherwise a list from a reader would differ in cells it does not keep.
        d.cards = compareCardLists(*a.cards, *b.cards, fuelFamily(a) && fuelFamily(b));
    } else if (a.cards || b.cards) {
        d.notCompared.push_back(Part::Cards);
    }
    return d;
}

// A changed card counts once however many of its cells differ, so the sum can be lower than the
// number of rows from differenceRows. Parts in `notCompared` add nothing.
std::size_t ContentDifferences::count() const {
    return config.size() + (identifier ? 1 : 0) + (protectionLevel ? 1 : 0) +
           (surnameMode ? 1 : 0) + cards.added.size() + cards.removed.size() +
           cards.changed.size();
}

// Keeps a changed card on one line, its cells joined by "; ". Identifiers and card cells are
// quoted, so that an empty value or a space at the end can be seen.
std::vector<std::string> differenceLines(const ContentDifferences& d) {
    std::vector<std::string> lines;
    for (const auto& f : d.config)
        lines.push_back(f.caption + ": " + f.meantValue + " -> " + f.readValue);
    if (d.identifier)
        lines.push_back(tr2("Идентификатор устройства: ", "Device identifier: ") +
                        quoted(d.identifier->a) + " -> " + quoted(d.identifier->b));
    if (d.protectionLevel)
        lines.push_back(tr2("Уровень защиты: ", "Protection level: ") + d.protectionLevel->a +
                        " -> " + d.protectionLevel->b);
    if (d.surnameMode)
        lines.push_back(tr2("Фамилии в приборе: ", "Names stored in the device: ") +
                        d.surnameMode->a + " -> " + d.surnameMode->b);
    for (const auto& card : d.cards.added)
        lines.push_back(cardLine("Карта добавлена: ", "Card added: ", card));
    for (const auto& card : d.cards.removed)
        lines.push_back(cardLine("Карта удалена: ", "Card removed: ", card));
    for (const auto& change : d.cards.changed) {
        std::string line = tr2("Карта изменена: ", "Card changed: ") + change.numberText + ": ";
        for (std::size_t i = 0; i < change.fields.size(); ++i) {
            const auto& f = change.fields[i];
            if (i) line += "; ";
            line += f.column + " " + quoted(f.value.a) + " -> " + quoted(f.value.b);
        }
        lines.push_back(line);
    }
    return lines;
}

// Gives a changed card one row per differing cell: a card with three other cells makes one line in
// differenceLines but three rows here.
std::vector<DifferenceRow> differenceRows(const ContentDifferences& d) {
    std::vector<DifferenceRow> rows;
    for (const auto& f : d.config) rows.push_back({f.caption, f.meantValue, f.readValue});
    if (d.identifier)
        rows.push_back({tr2("Идентификатор устройства", "Device identifier"),
                        quoted(d.identifier->a), quoted(d.identifier->b)});
    if (d.protectionLevel)
        rows.push_back({tr2("Уровень защиты", "Protection level"), d.protectionLevel->a,
                        d.protectionLevel->b});
    if (d.surnameMode)
        rows.push_back({tr2("Фамилии в приборе", "Names stored in the device"), d.surnameMode->a,
                        d.surnameMode->b});
    const auto card = [](const cards::TInfoRow& c) {
        std::string text = cards::formatCardNumber(c.number, c.format);
        if (!c.name.empty()) text += " (" + c.name + ")";
        return text;
    };
    // An added card has no A side and a removed one no B side, so the empty string changes its
    // column between these two loops.
    for (const auto& c : d.cards.added) rows.push_back({tr2("Карта", "Card"), "", card(c)});
    for (const auto& c : d.cards.removed) rows.push_back({tr2("Карта", "Card"), card(c), ""});
    for (const auto& change : d.cards.changed)
        for (const auto& f : change.fields)
            rows.push_back({tr2("Карта ", "Card ") + change.numberText + ": " + f.column,
                            f.value.a, f.value.b});
    return rows;
}

}  // namespace zr::fleet
