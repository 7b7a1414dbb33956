#include "core/session/TagProduction.h"

#include "core/app/Language.h"
#include "core/cards/TagIdentifier.h"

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
    if (!present_) {
        // The tag is taken away: the next one gets the next serial part.
        if (settings_.autoWrite && written_ && settings_.serialPart) {
            const std::uint16_t n = *settings_.serialPart;
            setSerialPart(settings_.increment ? cards::nextSerialPart(n) : n, events);
        }
        written_ = false;
        indicator_ = false;
    }
    show(events);
    if (present_ && number != lastSeen_) events.info(cards::tagReadText(number));
    if (settings_.autoWrite && present_ && !written_) {
        write(link, events);
        written_ = true;
    }
    lastSeen_ = number;
}

void TagProduction::writeNow(link::ModbusLink& link, SessionEvents& events) {
    write(link, events);
}

void TagProduction::write(link::ModbusLink& link, SessionEvents& events) {
    if (!present_) return;
    if (!settings_.serialPart) {
        events.error(
            app::tr2("Не задан номер для записи в метку", "No number to write into the tag"));
        return;
    }
    const std::uint16_t n = *settings_.serialPart;
    // The reader's answer to the write is not awaited beyond its short time-out: the
    // next poll shows what the tag now carries.
    link.writeOne(cards::kRegTagId, n, kTagWriteTimeout);
    indicator_ = true;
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
