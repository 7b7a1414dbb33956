// The simulated device as a program on the other end sees it: bytes arrive in pieces,
// the frame assembler cuts them into requests and the device answers them. Whatever
// arrives, every answer must be one a master accepts for its request: the device's
// frames are the reference the tests hold the program to. The first byte picks the
// device type, the second how many bytes arrive at once.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/link/DeviceType.h"
#include "core/link/LoaderFrame.h"
#include "core/link/ModbusFrame.h"
#include "sim/Behaviours.h"
#include "sim/FrameAssembler.h"
#include "sim/SimOptions.h"
#include "sim/VirtualDevice.h"
#include "support/FixedWallClock.h"
#include "support/FuzzCheck.h"

using namespace zr;

namespace {

constexpr std::uint8_t kTypes[] = {link::kTypeVaza, link::kTypeDoze,      link::kTypeZova,
                                   link::kTypeDuzi, link::kTypeTagReader, link::kTypeVivo};

void checkAnswer(sim::VirtualDevice& device, std::span<const std::uint8_t> frame) {
    const std::uint8_t address = device.address();
    const auto answer = device.handleFrame(frame);
    if (link::looksLikeLoaderRequest(frame)) {
        if (answer)
            ZR_FUZZ_CHECK(link::checkLoaderAnswer(*answer, address) ||
                          link::checkSearchAnswer(*answer));
        return;
    }
    const auto request = link::parseRequest(frame);
    if (!request || request->address != address) {
        ZR_FUZZ_CHECK(!answer);
        return;
    }
    ZR_FUZZ_CHECK(answer.has_value());
    const link::AnswerCheck check = link::validateAnswer(*answer, request->address);
    if (check.error == link::LinkError::ExceptionAnswer) {
        ZR_FUZZ_CHECK((*answer)[1] == (request->function | 0x80));
        return;
    }
    ZR_FUZZ_CHECK(check.ok());
    ZR_FUZZ_CHECK((*answer)[1] == request->function);
    if (request->function == link::kReadHolding)
        ZR_FUZZ_CHECK(check.data.size() == 2u * request->count);
    else
        ZR_FUZZ_CHECK(*answer ==
                      link::buildWriteAnswer(request->address, request->reg, request->count));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    sim::DeviceSetup setup;
    setup.typeCode = kTypes[data[0] % std::size(kTypes)];
    setup.version = sim::defaultVersion(setup.typeCode);
    test::FixedWallClock clock(platform::WallTime{std::chrono::seconds{1700000000}});
    sim::VirtualDevice device(setup);
    sim::installBehaviours(device, clock);

    const std::size_t piece = 1 + data[1] % 32;
    std::span<const std::uint8_t> line(data + 2, size - 2);
    sim::FrameAssembler assembler;
    while (!line.empty()) {
        const auto chunk = line.first(std::min(piece, line.size()));
        line = line.subspan(chunk.size());
        assembler.push(chunk);
        while (const auto frame = assembler.next()) {
            ZR_FUZZ_CHECK(frame->size() >= 4 && frame->size() <= link::kMaxFrame);
            checkAnswer(device, *frame);
        }
    }
    return 0;
}
