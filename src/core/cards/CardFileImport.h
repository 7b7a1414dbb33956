#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/app/Log.h"
#include "core/cards/CardList.h"

namespace zr::cards {

// The three kinds of card files, told apart by name and content: a text list ends in
// ".txt"; a ".csv" whose first line has fewer than three cells is the server software's
// list (name and number), any other is a card list file.
enum class CardFileKind { CardList, ProList, TextList };
CardFileKind cardFileKindOf(std::string_view fileName, std::string_view bytes);

// What reading a file needs to know of the device it is meant for.
struct CardFileContext {
    bool fuelController = true;  // card list cells and text list fields of fuel controllers
    int defaultFormat = 1;  // defaultCardFormat of the device: numbers of lists that carry none
};

// The cards of a file of any kind; nullopt for an empty file. Rows whose number cannot
// be read are left out and named in one red line to `log`.
std::optional<CardList> importCardFile(CardFileKind kind, std::string_view bytes,
                                       const CardFileContext& context, app::Log& log);

}  // namespace zr::cards
