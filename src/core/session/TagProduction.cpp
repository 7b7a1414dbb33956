#include "core/session/TagProduction.h"

#include <utility>

#include "core/app/Language.h"
#include "core/cards/TagIdentifier.h"
#include "core/link/LinkError.h"

namespace zr::session {

using namespace std::chrono_literals;

namespace {
// The reader answers a tag write quickly, or not at all.
constexpr auto kTagWriteTimeout = 100ms;
// Identification's "nothing seen yet": a tag already lying on the reader is new.
constexpr std::uint64_t kNothingSeen = 0xFFFFFFFFFFull;
}  // namespace

void TagProduction::reset() {
    lastSeen_ = kNothingSeen;
    shown_.reset();
}

void TagProduction::tag(std::uint64_t number, link::ModbusLink& link, SessionEvents& events) {
    display_ = cards::tagDisplayText(number);
    present_ = number != 0;
    if (const auto n = std::exchange(unconfirmed_, std::nullopt)) {
        // A write without a valid answer counts once the tag shows what it was given.
        if (number == identifierOf(*n))
            confirm(*n, events);
        else
            events.error(app::tr2("Метка не записана", "The tag was not written"));
    }
    // Another tag where one lay (swapped between two polls, or the poll that would have
    // seen the reader empty was lost on the line): the one before was taken away all the
    // same. The tag just written comes back with its new identifier: the same tag.
    const bool swapped = present_ && lastSeen_ != kNothingSeen && lastSeen_ != 0 &&
                         number != lastSeen_ && number != writtenIdentifier_;
    if (!present_ || swapped) {
        // The tag is taken away: the next one gets the next serial part.
        if (settings_.autoWrite && written_ && settings_.serialPart) {
            const std::uint16_t n = *settings_.serialPart;
            setSerialPart(settings_.increment ? cards::nextSerialPart(n) : n, events);
        }
        written_ = false;
        indicator_ = false;
        writtenIdentifier_ = 0;
    }
    show(events);
    if (present_ && number != lastSeen_) events.info(cards::tagReadText(number));
    // A write that never left is tried again at the next poll.
    if (settings_.autoWrite && present_ && !written_) written_ = write(link, events);
    lastSeen_ = number;
}

void TagProduction::writeNow(link::ModbusLink& link, SessionEvents& events) {
    write(link, events);
}

bool TagProduction::write(link::ModbusLink& link, SessionEvents& events) {
    if (!present_) return true;
    if (!settings_.serialPart) {
        events.error(
            app::tr2("Не задан номер для записи в метку", "No number to write into the tag"));
        return true;
    }
    const std::uint16_t n = *settings_.serialPart;
    // The reader's answer to the write is not awaited beyond its short time-out. A write
    // that never left (the port gone) wrote nothing, and the tag must not be reported as
    // programmed.
    const auto ex = link.writeOne(cards::kRegTagId, n, kTagWriteTimeout);
    if (ex.error == link::LinkError::NoPort || ex.error == link::LinkError::WriteFailed) {
        events.error(app::tr2("Метка не записана: ", "The tag was not written: ") +
                     link::userText(ex.error));
        return false;
    }
    // A reader that did not answer may still have written the tag (or the adapter was
    // pulled out with the request on its way): the next poll tells.
    if (ex.ok())
        confirm(n, events);
    else
        unconfirmed_ = n;
    return true;
}

std::uint64_t TagProduction::identifierOf(std::uint16_t serialPart) {
    return (std::uint64_t{cards::kTagHighPart} << 16) | serialPart;
}

void TagProduction::confirm(std::uint16_t n, SessionEvents& events) {
    indicator_ = true;
    writtenIdentifier_ = identifierOf(n);
    show(events);
    events.tagWritten(cards::reportedSerial(n));
    setSerialPart(!settings_.autoWrite && settings_.increment ? cards::nextSerialPart(n) : n,
                  events);
}

void TagProduction::setSerialPart(std::uint16_t n, SessionEvents& events) {
    settings_.serialPart = n;
    events.tagSerialPart(n);
}

void TagProduction::show(SessionEvents& events) {
    std::pair<std::string, bool> now{display_, indicator_};
    if (shown_ == now) return;
    shown_ = now;
    events.tagShown(now.first, now.second);
}

}  // namespace zr::session
