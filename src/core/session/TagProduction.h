#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/link/ModbusLink.h"
#include "core/session/SessionEvents.h"

namespace zr::session {

// The tag-writing controls as the user set them.
struct TagWriteSettings {
    bool autoWrite = false;                   // cbAutoWrite: write every new tag
    bool increment = false;                   // cbIncrement: step the serial part after each tag
    std::optional<std::uint16_t> serialPart;  // teId_Wr; none while the field is empty
    bool operator==(const TagWriteSettings&) const = default;
};

// The magnetic-tag reader's tag, on the device thread: shows the tag of each poll
// answer and, in production, writes serial identifiers into tags, by hand or each new
// tag automatically. A written identifier is handed on (SessionEvents::tagWritten) for
// its production reports; the poll never waits for them.
class TagProduction {
  public:
    void setSettings(const TagWriteSettings& settings) { settings_ = settings; }
    const TagWriteSettings& settings() const { return settings_; }
    // A device was identified: the tag lying on it counts as new, and the display is
    // shown afresh.
    void reset();

    // One poll answer of the reader (0: no tag).
    void tag(std::uint64_t number, link::ModbusLink& link, SessionEvents& events);
    // The write button: writes the serial part into the tag now present, if any.
    void writeNow(link::ModbusLink& link, SessionEvents& events);

    bool tagPresent() const { return present_; }

  private:
    // False when the write never left (the port gone): nothing was written.
    bool write(link::ModbusLink& link, SessionEvents& events);
    // The tag carries serial part `n` now: shown, reported, and the next part chosen.
    void confirm(std::uint16_t n, SessionEvents& events);
    static std::uint64_t identifierOf(std::uint16_t serialPart);
    void setSerialPart(std::uint16_t n, SessionEvents& events);
    void show(SessionEvents& events);

    TagWriteSettings settings_;
    bool present_ = false;
    bool written_ = false;    // written automatically while it stays on the reader
    bool indicator_ = false;  // shIdOk green
    std::uint64_t lastSeen_ = 0;
    std::uint64_t writtenIdentifier_ = 0;  // what the tag just written carries now
    // Written without a valid answer: reported once a poll shows the tag carrying it.
    std::optional<std::uint16_t> unconfirmed_;
    std::string display_;
    std::optional<std::pair<std::string, bool>> shown_;
};

}  // namespace zr::session
