// The firmware loader's answers from outside, two ways on the same bytes.
//  - One frame: the first byte is the address the answer is checked against, the rest is
//    what came off the line; the search probe's answer check and the device side's
//    request parse run on it too. What is accepted must be what our encoder builds.
//  - A whole flash of a small image with the bytes as everything the device sends back
//    (header, block and restart answers, then the version reads; see
//    support/ScriptedLine.h), the loader probe, and the loader's reading of image payloads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/app/Log.h"
#include "core/firmware/Flashing.h"
#include "core/firmware/LoaderExchange.h"
#include "core/firmware/LoaderPayloads.h"
#include "core/link/LoaderFrame.h"
#include "core/link/ModbusLink.h"
#include "support/FuzzCheck.h"
#include "support/NoSleepClock.h"
#include "support/ScriptedLine.h"

using namespace zr;

namespace {

void checkFrame(std::span<const std::uint8_t> input) {
    if (input.empty()) return;
    const std::uint8_t address = input[0];
    const std::span<const std::uint8_t> bytes = input.subspan(1);

    if (const auto answer = link::checkLoaderAnswer(bytes, address)) {
        // An accepted answer is a frame our own encoder would build, within what came.
        const link::Bytes again =
            link::buildLoaderAnswer(address, answer->freeByte, answer->command, answer->data);
        ZR_FUZZ_CHECK(again.size() <= bytes.size());
        ZR_FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin()));
    }
    if (const auto found = link::checkSearchAnswer(bytes)) {
        ZR_FUZZ_CHECK(found->address == bytes[1] && found->typeCode == bytes[5]);
    }

    if (link::looksLikeLoaderRequest(bytes)) {
        const auto length = link::loaderRequestLength(bytes);
        if (length && *length <= bytes.size()) {
            if (const auto request = link::parseLoaderRequest(bytes.first(*length))) {
                const link::Bytes again = link::buildLoaderRequest(
                    request->address, request->command, request->payload, request->sendTime);
                ZR_FUZZ_CHECK(
                    std::equal(again.begin(), again.end(), bytes.begin(), bytes.begin() + *length));
            }
        }
    }
}

struct NoProgress final : firmware::FlashProgress {
    void start(int) override {}
    void step(int) override {}
    void end() override {}
};

void checkFlash(std::span<const std::uint8_t> input) {
    fuzz::ScriptedLine line(input);
    link::ModbusLink modbus(line);
    modbus.setAddress(0xF0);
    test::NoSleepClock clock;
    app::NullLog log;
    NoProgress progress;
    link::LinkState state;
    state.deviceConnected = true;
    const firmware::SelectedImage image{"DOZE-01.30", std::nullopt, link::Bytes(1100, 0x5A)};
    const auto result = firmware::flashImage(modbus, clock, log, progress, state, &image);
    // A flash reported done has read the version the device runs now.
    ZR_FUZZ_CHECK(!result.updated() || result.newVersion);

    fuzz::ScriptedLine probeLine(input);
    firmware::LoaderExchange loader(probeLine, clock);
    firmware::probeLoader(loader);
    firmware::parseImageHeader(input);
    firmware::parseImageBlock(input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    checkFrame(input);
    checkFlash(input);
    return 0;
}
