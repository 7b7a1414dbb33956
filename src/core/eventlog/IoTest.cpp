/*
 * Runs a two-step loopback check of a device's inputs. The first step logs the wiring instructions
 * and arms the device; the second drives the outputs on and off through the test register, reading
 * the inputs back after each change, and compares the two snapshots with the list of inputs for
 * that device. The device type and capability byte select both the instructions and the list, so
 * the two steps must be given the same values. No state is kept here between the steps.
 */
#include "core/eventlog/IoTest.h"

#include <optional>

#include "core/app/Language.h"
#include "core/app/TextPair.h"
#include "core/link/DeviceType.h"

namespace zr::eventlog {

using app::TextPair;
using namespace std::chrono_literals;

namespace {

constexpr auto kWait = 50ms;
constexpr std::uint8_t kOptionBit = link::kCapWiegand;
constexpr int kTagReaderInput = 4;

// Inputs 1..6, by index.
constexpr TextPair kClosed[] = {
    {"Вход 1 замкнут (желтый)", "Input 1 is closed (yellow)"},
    {"Вход 2 замкнут (белый)", "Input 2 is closed (white)"},
    {"Вход 3 замкнут (синий)", "Input 3 is closed (blue)"},
    {"Вход 4 замкнут (розовый)", "Input 4 is closed (pink)"},
    {"Вход 5 замкнут (зеленый)", "Input 5 is closed (green)"},
    {"Вход 6 замкнут (зеленый с белой полосой)", "Input 6 is closed (green/white)"},
};
// Indexed by input - 1, like kClosed, so both tables need an entry for every number ioTestInputs
// can return.
constexpr TextPair kOpen[] = {
    {"Вход 1 разомкнут (желтый)", "Input 1 is open (yellow)"},
    {"Вход 2 разомкнут (белый)", "Input 2 is open (white)"},
    {"Вход 3 разомкнут (синий)", "Input 3 is open (blue)"},
    {"Вход 4 разомкнут (розовый)", "Input 4 is open (pink)"},
    {"Вход 5 разомкнут (зеленый)", "Input 5 is open (green)"},
    {"Вход 6 разомкнут (зеленый с белой полосой)", "Input 6 is open (green/white)"},
};
constexpr TextPair kTagReaderClosed{"Вход  замкнут (розовый)", "Input is closed (pink)"};
constexpr TextPair kTagReaderOpen{"Вход разомкнут (розовый)", "Input is open (pink)"};

struct Wiring {
    TextPair first;
    TextPair second;
};
constexpr TextPair kOrangeWhiteYellow{"Соедините Оранжевый, Белый и Желтый провода",
                                      "Connect the orange, white, and yellow wires"};
constexpr TextPair kOrangeBlueWhiteYellow{"Соедините Оранжевый, Синий, Белый, Желтый провода",
                                          "Connect the orange, blue, white, and yellow wires"};

// The order of the tests matters: type Duzi with the option must be caught before plain Duzi, and
// Vivo with the option passes the first test and ends at the last return. The colours are those of
// the input wires: for Duzi with the option, green and green/white are inputs 5 and 6, while blue,
// white and yellow are 3, 2 and 1. The tag reader gets no instructions.
std::optional<Wiring> wiringOf(std::uint8_t type, std::uint8_t caps) {
    const bool option = caps & kOptionBit;
    if (type == link::kTypeTagReader) return std::nullopt;
    if (type == link::kTypeZova || (type == link::kTypeVivo && !option))
        return Wiring{
            {"Соедините Серый, Синий и Розовый провода", "Connect the gray, blue, and pink wires"},
            kOrangeWhiteYellow};
    if (type == link::kTypeDuzi && option)
        return Wiring{{"Соедините Серый, Зеленый, Зеленый с белой полосой провода",
                       "Connect the gray, green, and green/white wires"},
                      kOrangeBlueWhiteYellow};
    if (type == link::kTypeDuzi)
        return Wiring{{"Соедините Серый и Синий провода", "Connect the gray and blue wires"},
                      kOrangeWhiteYellow};
    return Wiring{{"Соедините Серый, Зеленый, Розовый, Зеленый с белой полосой провода",
                   "Connect the gray, green, pink, and green/white wires"},
                  kOrangeBlueWhiteYellow};
}

// The outcome of the write is dropped; measureIoTest judges whether the device answers by its
// reads alone.
void writeTestRegister(link::ModbusLink& link, std::uint16_t value) {
    link.writeOne(kRegTestIo, value, kWait);
}

// The inputs now; nullopt when the register gave no valid answer.
std::optional<std::uint16_t> readInputs(link::ModbusLink& link) {
    std::uint16_t value = 0;
    if (!link.readOne(kRegTestIo, kWait, value).ok()) return std::nullopt;
    return value;
}

// Inputs count from 1 and bits from 0: input 4 tests 1 << 3 = 8, so it is set in 0x0008 and clear
// in 0x0007.
bool isSet(std::uint16_t inputs, int input) {
    return inputs & (1u << (input - 1));
}

}  // namespace

std::vector<int> ioTestInputs(std::uint8_t type, std::uint8_t caps) {
    const bool option = caps & kOptionBit;
    switch (type) {
        case link::kTypeTagReader:
            return {kTagReaderInput};
        case link::kTypeZova:
        case link::kTypeVivo:
            return option ? std::vector{1, 2, 3, 4, 5, 6} : std::vector{1, 2, 3, 4};
        case link::kTypeDuzi:
            // Input 4 is left out here even with the option, so the list has a gap and its
            // positions are not input numbers.
            return option ? std::vector{1, 2, 3, 5, 6} : std::vector{1, 2, 3};
        default:
            return {1, 2, 3, 4, 5, 6};
    }
}

void prepareIoTest(link::ModbusLink& link, app::Log& log, std::uint8_t type, std::uint8_t caps) {
    log.success(app::tr2("Проверка входов-выходов:", "I/O test:"));
    log.info(
        app::tr2("Должен дополнительно гореть красный светодиод", "The red LED should also be on"));
    if (const auto wiring = wiringOf(type, caps)) {
        log.info(wiring->first.text());
        log.info(wiring->second.text());
    }
    log.info(app::tr2("Нажмите кнопку <Начать тест>", "Press the <Start test> button"));
    // Armed only after the instructions have been logged.
    writeTestRegister(link, kIoTestArmed);
}

IoTestResult measureIoTest(link::ModbusLink& link, app::Log& log, std::uint8_t type,
                           std::uint8_t caps) {
    IoTestResult result;
    const bool tagReader = type == link::kTypeTagReader;
    const std::vector<int> inputs = ioTestInputs(type, caps);

    // Each snapshot must directly follow its own output setting, as one register serves both:
    // writing sets the outputs and reading returns the inputs.
    writeTestRegister(link, kIoTestOutputsOn);
    const auto closed = readInputs(link);
    writeTestRegister(link, tagReader ? kIoTestTagReaderOff : kIoTestArmed);
    // When the first read fails the second is skipped, since no verdict is possible any more, but
    // the writes around it are still sent.
    const auto open = closed ? readInputs(link) : std::nullopt;
    // Sent before the results are looked at, so the early return below also leaves the end command
    // sent.
    writeTestRegister(link, kIoTestEnd);

    // Inputs that were never read are neither closed nor open.
    if (!closed || !open) {
        result.answered = false;
        log.error(app::tr2("Прибор не отвечает: результата теста нет",
                           "Device not responding: the test has no result"));
        return result;
    }
    // Only the listed inputs are judged; bits of other inputs are ignored whatever they show.
    for (int input : inputs) {
        if (isSet(*closed, input)) continue;
        log.error(tagReader ? kTagReaderClosed.text() : kClosed[input - 1].text());
        result.closedFailures.push_back(input);
    }
    // A separate pass over the second snapshot: an input whose bit stays set all the time passes
    // the first loop and fails here, so the two failure lists are independent.
    for (int input : inputs) {
        if (!isSet(*open, input)) continue;
        log.error(tagReader ? kTagReaderOpen.text() : kOpen[input - 1].text());
        result.openFailures.push_back(input);
    }
    if (result.passed())
        log.success(app::tr2("Тест успешно пройден", "Test passed successfully"));
    else
        log.error(app::tr2("Тест НЕ пройден", "Test FAILED"));
    return result;
}

}  // namespace zr::eventlog
