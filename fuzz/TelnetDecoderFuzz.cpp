// What a serial device server sends on an RFC 2217 port: Telnet commands, option
// negotiation and COM port answers among the line data. Whatever the bytes and wherever
// they are cut, the decoder gives the same data and commands, never more data than came,
// and the program's negotiation never answers more than it is asked nor loops.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/platform/TelnetCodec.h"
#include "support/FuzzCheck.h"

namespace {

using namespace zr::platform::telnet;

struct Decoded {
    Bytes data;
    std::vector<Event> commands;
};

Decoded decode(std::span<const std::uint8_t> in, std::size_t cut, bool serverBinary) {
    Decoder d;
    d.setServerBinary(serverBinary);
    std::vector<Event> events;
    d.feed(in.first(cut), events);
    d.feed(in.subspan(cut), events);
    Decoded out;
    for (auto& e : events) {
        if (e.kind == Event::Kind::Data)
            out.data.insert(out.data.end(), e.value.begin(), e.value.end());
        else
            out.commands.push_back(std::move(e));
    }
    return out;
}

bool same(const Event& a, const Event& b) {
    return a.kind == b.kind && a.verb == b.verb && a.option == b.option && a.command == b.command &&
           a.value == b.value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool serverBinary = data[0] & 1;
    const std::span<const std::uint8_t> in(data + 1, size - 1);
    const Decoded whole = decode(in, in.size(), serverBinary);
    const Decoded cut = decode(in, (data[0] >> 1) % (in.size() + 1), serverBinary);
    ZR_FUZZ_CHECK(whole.data == cut.data);
    ZR_FUZZ_CHECK(whole.commands.size() == cut.commands.size());
    for (std::size_t i = 0; i < whole.commands.size() && i < cut.commands.size(); ++i)
        ZR_FUZZ_CHECK(same(whole.commands[i], cut.commands[i]));
    ZR_FUZZ_CHECK(whole.data.size() <= in.size());

    // Line data sent back as the program sends it decodes to itself.
    Bytes encoded;
    appendData(encoded, whole.data, serverBinary);
    ZR_FUZZ_CHECK(decode(encoded, encoded.size(), serverBinary).data == whole.data);

    Negotiation n;
    n.offers();
    std::size_t asked = 0;
    std::size_t replies = 0;
    for (const auto& e : whole.commands) {
        if (e.kind == Event::Kind::ComPort) {
            ZR_FUZZ_CHECK(e.value.size() + 2 <= Decoder::kMaxSubnegotiation);
            if (e.value.size() == 4) ZR_FUZZ_CHECK(answerBaud(e).has_value());
            if (e.value.size() == 1) ZR_FUZZ_CHECK(answerByte(e) == e.value[0]);
            continue;
        }
        ++asked;
        const Bytes r = n.react(e.verb, e.option);
        ZR_FUZZ_CHECK(r.empty() || (r.size() == 3 && r[0] == kIac && r[2] == e.option));
        replies += !r.empty();
    }
    ZR_FUZZ_CHECK(replies <= asked);
    ZR_FUZZ_CHECK(!(n.comPortAccepted() && n.comPortRefused()));
    return 0;
}
