/*
 * Turns a user's comma-separated lists into the address, speed and format vectors of a scan plan,
 * and an address vector back into text. The three parsers share forEachItem, which cuts the text
 * and hands each piece to a lambda; the lambda checks it, fills `error` when it refuses, and
 * otherwise stores the value through addOnce. The first refusal ends the parse and drops the
 * values gathered so far, so a caller gets a complete list or nullopt.
 */
#include "core/session/ScanPlanText.h"

#include <algorithm>
#include <cstdio>

#include "core/app/Language.h"
#include "core/platform/NumberText.h"

namespace zr::session {

using app::tr2;

namespace {

// Calls `take` with each comma-separated item; false as soon as one refuses, or when
// there is no item at all.
template <typename Take>
bool forEachItem(std::string_view text, std::string& error, Take take) {
    // Tested up front, since the loop would hand an empty text to `take` as one empty item and the
    // message would be about that item.
    if (text.empty()) {
        error = tr2("пустой список", "an empty list");
        return false;
    }
    for (;;) {
        const std::size_t comma = text.find(',');
        // With no comma left, `comma` is npos and substr takes the whole rest as the last item.
        // Empty items are handed on too: "F0," gives "F0" and then "".
        if (!take(text.substr(0, comma))) return false;
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

template <typename T>
void addOnce(std::vector<T>& list, T value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

std::string quoted(std::string_view item) {
    return "\"" + std::string(item) + "\": ";
}

}  // namespace

std::optional<std::vector<std::uint8_t>> parseScanAddresses(std::string_view text,
                                                            std::string& error) {
    std::vector<std::uint8_t> addresses;
    const bool ok = forEachItem(text, error, [&](std::string_view item) {
        const std::size_t dash = item.find('-');
        const auto first = platform::parseHexDigits(item.substr(0, dash), 2);
        // A single address is a range of one, so "01" goes through the same checks and the loop
        // below runs once.
        const auto last = dash == std::string_view::npos
                              ? first
                              : platform::parseHexDigits(item.substr(dash + 1), 2);
        if (!first || !last) {
            error = quoted(item) +
                    tr2("адрес - одна или две шестнадцатеричные цифры, 01..FF; диапазон - "
                        "два адреса через дефис, например F0-F8,D0-D7",
                        "an address is one or two hexadecimal digits, 01..FF; a range is two "
                        "addresses with a hyphen, as in F0-F8,D0-D7");
            return false;
        }
        if (*first == 0 || *last == 0) {
            error = quoted(item) +
                    tr2("00 - широковещательный адрес, на него не отвечает ни один прибор",
                        "00 is the broadcast address, which no device answers");
            return false;
        }
        if (*first > *last) {
            error = quoted(item) + tr2("диапазон идёт от меньшего адреса к большему",
                                       "a range goes from the lower address to the higher");
            return false;
        }
        // The counter is wider than a byte on purpose: in "F0-FF" a std::uint8_t would wrap from
        // FF to 00 and the loop would never end.
        for (std::uint32_t a = *first; a <= *last; ++a)
            addOnce(addresses, static_cast<std::uint8_t>(a));
        return true;
    });
    if (!ok) return std::nullopt;
    return addresses;
}

std::optional<std::vector<int>> parseScanSpeeds(std::string_view text, std::string& error) {
    std::vector<int> speeds;
    const bool ok = forEachItem(text, error, [&](std::string_view item) {
        const auto baud = platform::parseDecimalDigits(item, 1000000);
        // The speed must have an index as well as be a number: DeviceSession::scanLine passes over
        // a speed without one.
        if (!baud || !platform::speedIndexOf(static_cast<int>(*baud))) {
            error = quoted(item) + tr2("скорость - 9600, 19200, 38400, 57600 или 115200",
                                       "the speed is 9600, 19200, 38400, 57600 or 115200");
            return false;
        }
        addOnce(speeds, static_cast<int>(*baud));
        return true;
    });
    if (!ok) return std::nullopt;
    return speeds;
}

std::optional<std::vector<platform::FrameFormat>> parseScanFormats(std::string_view text,
                                                                   std::string& error) {
    std::vector<platform::FrameFormat> formats;
    const bool ok = forEachItem(text, error, [&](std::string_view item) {
        const auto format = platform::parseFrameFormat(item);
        if (!format) {
            error = quoted(item) +
                    tr2("формат - 8N1, 8N2, 8O1 или 8E1", "the format is 8N1, 8N2, 8O1 or 8E1");
            return false;
        }
        addOnce(formats, *format);
        return true;
    });
    if (!ok) return std::nullopt;
    return formats;
}

std::string scanAddressesText(const std::vector<std::uint8_t>& addresses) {
    std::string text;
    char item[8];
    for (std::size_t i = 0; i < addresses.size();) {
        // `end` moves to the last address of the run starting at `i`. The sum is an int, so a 00
        // after FF does not join the run. F0, F1, F2, D0 gives "F0-F2,D0", while a falling 02, 01
        // stays "02,01".
        std::size_t end = i;
        while (end + 1 < addresses.size() && addresses[end + 1] == addresses[end] + 1) ++end;
        if (end == i)
            std::snprintf(item, sizeof item, "%02X", addresses[i]);
        else
            std::snprintf(item, sizeof item, "%02X-%02X", addresses[i], addresses[end]);
        if (!text.empty()) text += ',';
        text += item;
        i = end + 1;
    }
    return text;
}

}  // namespace zr::session
