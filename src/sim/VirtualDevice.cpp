/*
 * Plays one device on the line: a request frame goes in, and an answer or silence comes out.
 * handleFrame() sorts loader frames from Modbus ones, and answerModbus() checks the request, works
 * on the register memory and runs the installed hooks. The finished answer then passes through the
 * faults, which may lose, delay or damage it. The recursive mutex covers the memory, the hooks and
 * the setup, while the delay and the frame damage happen after it is released.
 */
#include "sim/VirtualDevice.h"

#include <thread>

#include "core/link/Identification.h"
#include "core/platform/Cp1251.h"
#include "sim/DeviceRegisters.h"

namespace zr::sim {

namespace {
constexpr std::uint8_t kIllegalFunction = 0x01;
constexpr std::uint8_t kIllegalAddress = 0x02;
constexpr std::uint8_t kIllegalValue = 0x03;
constexpr std::uint8_t kDeviceFailure = 0x04;

// Widened to 32 bits so that a range reaching register FFFF does not wrap: FFFF with count 1 ends
// at 10000. Ranges that only touch do not overlap, such as 10 to 11 and 12 to 13.
bool overlaps(std::uint16_t aFirst, std::uint16_t aCount, std::uint16_t bFirst, std::uint16_t bCount) {
    return std::uint32_t{aFirst} < std::uint32_t{bFirst} + bCount &&
           std::uint32_t{bFirst} < std::uint32_t{aFirst} + aCount;
}
}  // namespace

VirtualDevice::VirtualDevice(const DeviceSetup& setup)
    : setup_(setup), inLoader_(setup.inLoader), latencyMs_(setup.latencyMs) {
    holdDeviceRegisters(memory_, setup.typeCode);
    memory_.setDword(link::kRegSerial, setup.serial);
    // Low byte the type, high byte the capabilities; high byte travels first.
    memory_.setWord(link::kRegTypeCaps, static_cast<std::uint16_t>((setup.caps << 8) | setup.typeCode));
    // The version field is ten bytes, one per CP1251 character. A shorter text is filled up with
    // zeros, so the nine characters of "VAZA-2.17" leave one; a longer text is cut.
    std::vector<std::uint8_t> version(10, 0);
    const std::string raw = platform::utf8ToCp1251(setup.version);
    for (std::size_t i = 0; i < raw.size() && i < version.size(); ++i)
        version[i] = static_cast<std::uint8_t>(raw[i]);
    memory_.setBytes(link::kRegVersion, version);
}

// Hooks run in the order they were added, and one request may run several of them.
void VirtualDevice::onWrite(std::uint16_t first, std::uint16_t count, WriteHook hook) {
    std::lock_guard lock(mutex_);
    hooks_.push_back({first, count, std::move(hook), nullptr});
}

void VirtualDevice::onRead(std::uint16_t first, std::uint16_t count, ReadHook hook) {
    std::lock_guard lock(mutex_);
    hooks_.push_back({first, count, nullptr, std::move(hook)});
}

void VirtualDevice::onLoaderFrame(LoaderHandler handler) {
    std::lock_guard lock(mutex_);
    loader_ = std::move(handler);
}

void VirtualDevice::onPowerCycle(PowerCycleHook hook) {
    std::lock_guard lock(mutex_);
    powerCycleHooks_.push_back(std::move(hook));
}

void VirtualDevice::powerCycle() {
    std::lock_guard lock(mutex_);
    for (auto& hook : powerCycleHooks_) hook(memory_);
}

DeviceSetup VirtualDevice::setup() const {
    std::lock_guard lock(mutex_);
    DeviceSetup now = setup_;
    // The latency is changed through its own atomic and not in setup_, so the copy is brought up
    // to date here.
    now.latencyMs = latencyMs_;
    return now;
}

std::uint8_t VirtualDevice::address() const {
    std::lock_guard lock(mutex_);
    return setup_.address;
}

void VirtualDevice::setAddress(std::uint8_t address) {
    std::lock_guard lock(mutex_);
    setup_.address = address;
}

platform::LineSettings VirtualDevice::lineSettings() const {
    std::lock_guard lock(mutex_);
    return setup_.line;
}

void VirtualDevice::setLineSettings(const platform::LineSettings& line) {
    std::lock_guard lock(mutex_);
    setup_.line = line;
}

// The caller gets a share of the ownership, so the object stays alive for it even if
// setCardMemory() replaces it meanwhile.
std::shared_ptr<CardMemory> VirtualDevice::cardMemory() const {
    std::lock_guard lock(mutex_);
    return cardMemory_;
}

void VirtualDevice::setCardMemory(std::shared_ptr<CardMemory> memory) {
    std::lock_guard lock(mutex_);
    cardMemory_ = std::move(memory);
}

std::shared_ptr<EventLog> VirtualDevice::eventLog() const {
    std::lock_guard lock(mutex_);
    return eventLog_;
}

void VirtualDevice::setEventLog(std::shared_ptr<EventLog> log) {
    std::lock_guard lock(mutex_);
    eventLog_ = std::move(log);
}

std::vector<std::uint8_t> VirtualDevice::requestAddresses() const {
    std::lock_guard lock(mutex_);
    return requestAddresses_;
}

int VirtualDevice::answerCount() const {
    std::lock_guard lock(mutex_);
    return answers_;
}

std::optional<link::Bytes> VirtualDevice::handleFrame(std::span<const std::uint8_t> frame) {
    // Tested before anything else, so a silent device neither records the request nor changes its
    // registers.
    if (faults_.silent) return std::nullopt;
    std::optional<link::Bytes> answer;
    bool spoil = false;
    {
        std::lock_guard lock(mutex_);
        // Loader frames are recognised first, whether or not the device is in its loader. Modbus
        // is not even parsed while it is, so such a request gets silence.
        if (link::looksLikeLoaderRequest(frame)) {
            const auto request = link::parseLoaderRequest(frame);
            if (request && loader_) answer = loader_(*request);
        } else if (const auto request = inLoader_ ? std::nullopt : link::parseRequest(frame)) {
            // The limit keeps the record from growing without end in a long run.
            if (requestAddresses_.size() < 100000) requestAddresses_.push_back(request->address);
            // Address 0 is the broadcast: a device acts on nothing sent there and never answers.
            if (request->address == setup_.address && request->address != 0) answer = answerModbus(*request);
            spoil = request->function == link::kReadHolding && request->reg == faults_.spoilReadsAt.load();
        }
    }
    // The one-time loss is used up only when there is an answer to lose. By now the request has
    // been carried out, so a write whose answer is lost has still changed the registers.
    if (!answer || faults_.loseNextAnswer.exchange(false)) return std::nullopt;
    if (rateHit(faults_.loseRatePermille.load())) {
        ++faults_.rateFaultsMade;
        return std::nullopt;
    }
    // Counts the answers still allowed: with 2, two go out, and the third is lost and switches the
    // device to silent for good, until the fault is cleared. A negative value sets no limit.
    int left = faults_.dropAfter.load();
    if (left == 0) {
        faults_.silent = true;
        return std::nullopt;
    }
    if (left > 0) faults_.dropAfter = left - 1;
    // The wait comes after the lock is released, so other threads can use the device meanwhile.
    if (const int delay = faults_.delayMs.load(); delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    {
        std::lock_guard lock(mutex_);
        ++answers_;
    }
    auto sent = applyFaults(std::move(*answer));
    if (spoil && !sent.empty()) sent.back() ^= 0xFF;
    if (rateHit(faults_.corruptRatePermille.load()) && !sent.empty()) {
        sent.back() ^= 0xFF;
        ++faults_.rateFaultsMade;
    }
    return sent;
}

// A rate of 0 or less draws no number and leaves the sequence where it was. The remainder is at
// most 999, so 1000 hits on every draw. From seed 1 the first number is 270369, whose remainder
// 369 is a hit for rates of 370 and up.
bool VirtualDevice::rateHit(int permille) {
    if (permille <= 0) return false;
    // xorshift32: cheap, and the same sequence for the same seed on every platform.
    std::uint32_t x = faults_.rateSeed.load();
    // Zero would stay zero through all the shifts, so it is replaced.
    if (x == 0) x = 1;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    faults_.rateSeed = x;
    return static_cast<int>(x % 1000) < permille;
}

// Called with the device locked, for requests to its own address. The checks go from the count to
// the registers held and then to the hooks, so a hook sees only ranges that the memory holds.
std::optional<link::Bytes> VirtualDevice::answerModbus(const link::Request& request) {
    const std::uint8_t addr = setup_.address;
    // Taken once and answered before any check or store, so the request it hits has no effect.
    if (const int code = faults_.exceptionNext.exchange(0); code != 0)
        return link::buildExceptionAnswer(addr, request.function, static_cast<std::uint8_t>(code));

    if (request.function == link::kReadHolding) {
        // Compares the first register only; a read that starts earlier and runs across this one is
        // not refused.
        if (request.reg == faults_.refuseReadsAt.load())
            return link::buildExceptionAnswer(addr, request.function, kDeviceFailure);
        if (request.count == 0 || request.count > link::kMaxReadCount)
            return link::buildExceptionAnswer(addr, request.function, kIllegalValue);
        if (!memory_.holds(request.reg, request.count))
            return link::buildExceptionAnswer(addr, request.function, kIllegalAddress);
        // Read hooks run before the bytes are fetched below, so what they put into the memory is
        // what the answer carries. The first refusal ends the loop.
        for (auto& h : hooks_) {
            if (h.read && overlaps(request.reg, request.count, h.first, h.count)) {
                if (auto refusal = h.read(memory_, request.reg, request.count))
                    return link::buildExceptionAnswer(addr, request.function, *refusal);
            }
        }
        return link::buildReadAnswer(addr, memory_.bytes(request.reg, request.count));
    }
    if (request.function == link::kWriteMultiple) {
        if (request.count == 0 || request.data.size() != std::size_t{request.count} * 2)
            return link::buildExceptionAnswer(addr, request.function, kIllegalValue);
        if (!memory_.holds(request.reg, request.count))
            return link::buildExceptionAnswer(addr, request.function, kIllegalAddress);
        // Store first, then let the behaviours act on the new contents; a refusal puts
        // the old contents back.
        const auto before = memory_.bytes(request.reg, request.count);
        // The hooks get these bytes and not the request's, so they see the same contents as the
        // memory.
        const auto stored = keptByFault(request.reg, request.data, before);
        memory_.setBytes(request.reg, stored);
        for (auto& h : hooks_) {
            if (h.write && overlaps(request.reg, request.count, h.first, h.count)) {
                if (auto refusal = h.write(memory_, request.reg, stored)) {
                    memory_.setBytes(request.reg, before);
                    return link::buildExceptionAnswer(addr, request.function, *refusal);
                }
            }
        }
        // A hook may have changed the address (a configuration write): the answer still
        // leaves from the address the request was sent to.
        return link::buildWriteAnswer(addr, request.reg, request.count);
    }
    return link::buildExceptionAnswer(addr, request.function, kIllegalFunction);
}

// A write with ignored registers is still acknowledged as usual; only reading back shows it. With
// first 10 and count 2, a write of four registers from 9 keeps bytes 2 to 5, which are registers
// 10 and 11.
link::Bytes VirtualDevice::keptByFault(std::uint16_t reg, std::span<const std::uint8_t> data,
                                       std::span<const std::uint8_t> before) {
    link::Bytes stored(data.begin(), data.end());
    const int first = faults_.ignoreWritesFirst.load();
    const int count = faults_.ignoreWritesCount.load();
    for (std::size_t i = 0; i < stored.size() / 2; ++i) {
        const int r = reg + static_cast<int>(i);
        if (r >= first && r < first + count) {
            stored[2 * i] = before[2 * i];
            stored[2 * i + 1] = before[2 * i + 1];
        }
    }
    return stored;
}

// Works on a whole frame: address, function, payload and two CRC bytes. The steps that rebuild the
// frame come before those that damage the CRC or cut the end, because a rebuild computes a new CRC
// and would undo the damage.
link::Bytes VirtualDevice::applyFaults(link::Bytes answer) {
    if (answer.size() < 4) return answer;
    // Faults that still make a well-formed frame are rebuilt with a matching CRC.
    link::Bytes body(answer.begin(), answer.end() - 2);
    bool rebuild = false;
    if (faults_.foreignAddressNext.exchange(false)) {
        body[0] = static_cast<std::uint8_t>(body[0] ^ 0x01);
        rebuild = true;
    }
    // The next answer uses this fault up, even if it is not a read. Trimming 2 from a read of 4
    // data bytes leaves a count of 2 and two data bytes; trimming more than there is leaves none.
    if (const int trim = faults_.trimNextData.exchange(0); trim > 0 && body[1] == link::kReadHolding) {
        const std::size_t keep = body[2] > trim ? body[2] - static_cast<std::size_t>(trim) : 0;
        body.resize(3 + keep);
        body[2] = static_cast<std::uint8_t>(keep);
        rebuild = true;
    }
    if (rebuild) answer = link::buildFrame(body[0], body[1], std::span(body).subspan(2));
    // Unlike the one-time faults, this one stays on until cleared. A read of four registers is 13
    // bytes long; with 2 fewer, the rebuilt frame has a count of 6 and 11 bytes, and two zeros
    // fill it up to 13.
    if (const int fewer = faults_.shortByteCount.load(); fewer > 0 && answer[1] == link::kReadHolding) {
        const std::size_t length = answer.size();
        const std::size_t keep = answer[2] > fewer ? answer[2] - static_cast<std::size_t>(fewer) : 0;
        link::Bytes payload{static_cast<std::uint8_t>(keep)};
        payload.insert(payload.end(), answer.begin() + 3, answer.begin() + 3 + static_cast<std::ptrdiff_t>(keep));
        answer = link::buildFrame(answer[0], answer[1], payload);
        answer.resize(length, 0);  // padded to the length asked for
    }
    if (faults_.overstateNextByteCount.exchange(false) && answer[1] == link::kReadHolding)
        answer[2] = static_cast<std::uint8_t>(answer[2] + 2);
    if (faults_.corruptNextCrc.exchange(false)) answer.back() ^= 0xFF;
    // A cut as long as the frame or longer leaves an empty answer, which is why handleFrame()
    // tests for empty before touching the last byte.
    if (const int cut = faults_.truncateNext.exchange(0); cut > 0)
        answer.resize(answer.size() > static_cast<std::size_t>(cut) ? answer.size() - static_cast<std::size_t>(cut) : 0);
    return answer;
}

}  // namespace zr::sim
