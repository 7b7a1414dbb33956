// The card list read from and written to the simulated devices: blocks and record
// addressing, surnames, the header, the old list, failures and protection.
#include <gtest/gtest.h>

#include "core/cards/CardListHeader.h"
#include "core/cards/CardTransfer.h"
#include "core/cards/SurnameMode.h"
#include "sim/CardMemory.h"
#include "support/CaptureLog.h"
#include "support/FixedWallClock.h"
#include "support/LanguageScope.h"
#include "support/NoSleepClock.h"
#include "support/SimRig.h"

namespace zr::cards {
namespace {

using test::CaptureLog;
using test::SimRig;

// The tests find 0 here after a write without surnames and 1 after a write with them; a read takes
// its record format from it.
constexpr std::uint16_t kSurnameRegister = 0x002C;

// Keeps what a transfer reports. Nothing is cleared by start(), so steps and ends add up over the
// transfers of one test.
struct RecordingProgress final : TransferProgress {
    void start(int max) override { maximum = max; }
    void step(int position) override { steps.push_back(position); }
    void end() override { ++ends; }
    // Stays at -1 until start() is called, which tells a transfer that never began from one of
    // zero cards.
    int maximum = -1;
    std::vector<int> steps;
    int ends = 0;
};

// Cards in an order the device will not keep: numbers descend, names in Cyrillic.
CardList makeCards(std::size_t count, std::uint64_t base = 1000) {
    CardList list;
    for (std::size_t i = 0; i < count; ++i) {
        TInfoRow r;
        // Numbers fall as i grows: with 45 cards and base 1000 the first is 1000 + 45 * 7919 =
        // 357355 and the last 8919. A second list made with another base gets different numbers.
        r.number = base + (count - i) * 7919;
        r.status = static_cast<int>(i % 2);
        r.format = static_cast<int>(i % 3);
        r.limit = static_cast<int>(i * 10);
        r.mode = static_cast<int>(i % 3);
        r.name = "Водитель " + std::to_string(i);
        list.push_back(r);
    }
    return list;
}

// Joins the first bytes of each image into the form the device stores: 12 bytes per record without
// surnames, 32 with them. The length asked for must not exceed the size of an image.
std::vector<std::uint8_t> prefixes(const std::vector<CardImage>& images, std::size_t bytes) {
    std::vector<std::uint8_t> out;
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.begin() + static_cast<std::ptrdiff_t>(bytes));
    return out;
}

// Reads the header straight from the simulated memory and not over the link, so faults and
// protection set for a test cannot affect the check.
CardListHeader deviceHeader(SimRig& rig, std::uint16_t reg = kCurrentList.header) {
    return *decodeCardListHeader(
        rig.device.withMemory([&](sim::RegisterMemory& m) { return m.bytes(reg, 4); }));
}

// Holds what the transfers of one test share: the clock, the log and the progress record. The test
// framework builds a new fixture for each test, so counts start at zero, but within a test they
// run on from the write to the read. The device is not here; tests make their own rig.
class CardTransferTest : public ::testing::Test {
  protected:
    // A fuel controller that stores surnames and may be protected.
    static sim::DeviceSetup fuelSetup(std::uint16_t level = 0) {
        auto setup = test::setupFor(64);  // DUZI-1.25
        // Level 1 leaves the card list open and level 2 guards it, as the last two tests show.
        // Level 0 goes with an empty password.
        setup.protectionLevel = level;
        setup.password = level ? "Pass1234" : "";
        return setup;
    }

    // The surnames flag should be the one the images were prepared with, since it decides how much
    // of each image is sent as a record.
    WriteCardsResult write(SimRig& rig, const std::vector<CardImage>& images, bool surnames) {
        return writeCardList(rig.link, clock, log, progress, {true, surnames, images});
    }
    ReadCardsResult read(SimRig& rig, bool oldList = false) {
        // The first flag has the read ask the device for its surname mode. The second is the
        // user's own choice, kept false so that surnames can come back only because the device
        // says so.
        return readCardList(rig.link, clock, log, progress, {true, false, oldList});
    }

    // The log lines are compared in Russian, so the language is held for the life of the fixture.
    test::LanguageScope russian{app::Language::Russian};
    // A fixed wall time makes the time stored in the header predictable.
    test::FixedWallClock clock{std::chrono::system_clock::from_time_t(1700000000)};
    CaptureLog log;
    RecordingProgress progress;
};

TEST_F(CardTransferTest, FortyFiveCardsWithoutSurnamesRoundTrip) {
    SimRig rig(test::setupFor(52));
    CardList list = makeCards(45);
    // The comparison with the cards read back holds only because prepareCardImages leaves the list
    // itself in the order the device stores.
    const auto images = prepareCardImages(list, false);
    const auto written = write(rig, images, false);
    EXPECT_TRUE(written.written);
    EXPECT_FALSE(written.surnameMode);
    EXPECT_EQ(progress.maximum, 45);
    // The steps are the positions at which blocks start. A Modbus write takes at most 246 data
    // bytes: 20 records of 12 bytes make 240, and a 21st would make 252.
    EXPECT_EQ(progress.steps, (std::vector<int>{0, 20, 40}));  // blocks of 20, 20 and 5 records
    EXPECT_EQ(log.count("Запись карт без фамилий..."), 1);
    EXPECT_EQ(log.count("Записано карт - 45"), 1);

    // Record k at register 132 + k, 12 bytes each, exactly the images.
    EXPECT_EQ(rig.device.cardMemory()->records(false, 0, 45, 12), prefixes(images, 12));
    const CardListHeader header = deviceHeader(rig);
    EXPECT_EQ(header.count, 45);
    // The checksum covers the 12 bytes stored per card, not the whole image.
    EXPECT_EQ(header.checksum, cardListChecksum(images, 12));
    EXPECT_EQ(header.time, headerTimeOf(clock.wallNow()));
    EXPECT_EQ(
        rig.device.withMemory([](sim::RegisterMemory& m) { return m.word(kSurnameRegister); }), 0);

    const auto back = read(rig);
    EXPECT_TRUE(back.headerRead);
    EXPECT_TRUE(back.checksumMatched);
    EXPECT_EQ(back.numberRead, 45u);
    ASSERT_EQ(back.writeTime, header.time);
    for (auto& r : list) r.name.clear();  // names do not travel without surnames
    EXPECT_EQ(back.cards, list);
    EXPECT_EQ(log.count("Всего считано карт - 45"), 1);
}

TEST_F(CardTransferTest, TenCardsWithSurnamesTravelInBlocksOfSeven) {
    SimRig rig(fuelSetup());
    CardList list = makeCards(10);
    list[3].name = "Христорождественский-Младший";  // cut to 20 characters
    const auto images = prepareCardImages(list, true);
    EXPECT_TRUE(write(rig, images, true).written);
    // With surnames a record has 32 bytes, so seven make 224 and an eighth would make 256. The
    // second block starts at card 7 and holds the last three.
    EXPECT_EQ(progress.steps, (std::vector<int>{0, 7}));
    EXPECT_EQ(
        rig.device.withMemory([](sim::RegisterMemory& m) { return m.word(kSurnameRegister); }), 1);
    EXPECT_EQ(rig.device.cardMemory()->records(false, 0, 10, 32), prefixes(images, 32));
    EXPECT_EQ(deviceHeader(rig).checksum, cardListChecksum(images, 32));

    // The read follows the device's mode, whatever the check box said.
    const auto back = read(rig);
    EXPECT_TRUE(back.surnameMode);
    EXPECT_EQ(back.numberRead, 10u);
    // This includes the long name, which is already cut in the list after the images are prepared.
    EXPECT_EQ(back.cards, list);
    EXPECT_EQ(log.count("Чтение карт с фамилиями..."), 1);
}

TEST_F(CardTransferTest, EmptyListsWriteAHeaderAndReadAsNoCards) {
    SimRig rig(test::setupFor(52));
    const auto erased = read(rig);  // a device that never had a list: count 0xFFFF
    EXPECT_TRUE(erased.headerRead);
    EXPECT_TRUE(erased.cards.empty());
    EXPECT_FALSE(erased.writeTime);
    EXPECT_EQ(log.count("Cчитано карт - 0"), 1);

    // An empty list sends no records but still writes a header, which replaces the erased one.
    EXPECT_TRUE(write(rig, {}, false).written);
    const auto bytes = rig.device.withMemory(
        [](sim::RegisterMemory& m) { return m.bytes(kCurrentList.header, 4); });
    // The header is eight bytes: time in 0 to 3, count in 4 and 5, checksum in 6 and 7. For no
    // cards the count is 0 and the checksum FFFF.
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(bytes[6], 0xFF);
    EXPECT_EQ(bytes[7], 0xFF);
    EXPECT_TRUE(read(rig).cards.empty());
    EXPECT_EQ(log.count("Cчитано карт - 0"), 2);
}

TEST_F(CardTransferTest, ChecksumMismatchShowsTheCardsAndReportsNone) {
    SimRig rig(test::setupFor(52));
    CardList list = makeCards(45);
    const auto images = prepareCardImages(list, false);
    ASSERT_TRUE(write(rig, images, false).written);
    const std::uint16_t right = cardListChecksum(images, 12);
    // The fourth header register is the checksum. It is changed behind the link after a good
    // write, so the records stay right and only the comparison fails.
    rig.device.withMemory(
        [](sim::RegisterMemory& m) { m.setWord(kCurrentList.header + 3, 0x4B37); });
    const auto back = read(rig);
    EXPECT_EQ(back.cards.size(), 45u);
    // The cards are handed over for display, but the number read stays 0 unless the checksum
    // agrees.
    EXPECT_EQ(back.numberRead, 0u);
    EXPECT_FALSE(back.checksumMatched);
    // Checksums are printed low byte first, so the stored 0x4B37 reads "374b".
    EXPECT_EQ(log.count("Контрольные суммы не совпадают 374b != " + checksumText(right)), 1);
}

TEST_F(CardTransferTest, ALostBlockAnswerEndsTheReadWithTheCardsSoFar) {
    SimRig rig(test::setupFor(52));
    CardList list = makeCards(45);
    ASSERT_TRUE(write(rig, prepareCardImages(list, false), false).written);
    // Set after the write, so it meets the read. The value 1 loses the answer to the second block,
    // which leaves the 20 cards of the first.
    rig.device.faults().loseCardBlockAnswer = 1;
    const auto back = read(rig);
    EXPECT_EQ(back.cards.size(), 20u);
    EXPECT_EQ(back.numberRead, 0u);
    EXPECT_EQ(log.count("Ошибка при чтении карт"), 1);
    // One end for the write and one for the read: progress is closed on failure too.
    EXPECT_EQ(progress.ends, 2);
}

TEST_F(CardTransferTest, ALostBlockAnswerFailsTheWriteAndNoHeaderFollows) {
    SimRig rig(test::setupFor(52));
    CardList first = makeCards(45);
    const auto firstImages = prepareCardImages(first, false);
    ASSERT_TRUE(write(rig, firstImages, false).written);
    const CardListHeader before = deviceHeader(rig);

    // The other base gives the second list different card numbers, so the two lists cannot be
    // mistaken for each other.
    CardList second = makeCards(45, 5000000);
    rig.device.faults().loseCardBlockAnswer = 1;
    const auto result = write(rig, prepareCardImages(second, false), false);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(log.count("Записано карт - 45"), 1);  // the first write only
    EXPECT_EQ(log.count("Ошибка при записи карт"), 1);
    // The header goes out after the last block, so a write that breaks off leaves the earlier
    // header in place.
    EXPECT_EQ(deviceHeader(rig), before);
    // The list the device had before the failed write is its old list now.
    EXPECT_EQ(rig.device.cardMemory()->records(true, 0, 45, 12), prefixes(firstImages, 12));
}

TEST_F(CardTransferTest, HeaderFailuresLeaveNothingRead) {
    const struct {
        const char* name;
        std::function<void(sim::Faults&)> fault;
        const char* message;
    } cases[] = {
        {"silence", [](sim::Faults& f) { f.silent = true; }, "Ошибка при чтении карт"},
        {"exception", [](sim::Faults& f) { f.exceptionNext = 2; }, "ошибка в ответе"},
        {"short but valid", [](sim::Faults& f) { f.trimNextData = 2; }, "ошибка в пакете"},
    };
    for (const auto& c : cases) {
        // A new device and a new log for each case keep one fault and its message from counting in
        // the next.
        SimRig rig(test::setupFor(52));
        CaptureLog caseLog;
        rig.device.withMemory([](sim::RegisterMemory& m) { m.setWord(kSurnameRegister, 0); });
        c.fault(rig.device.faults());
        // Skip the surname mode read so that the fault meets the header.
        const auto r = readCardList(rig.link, clock, caseLog, progress, {false, false, false});
        EXPECT_FALSE(r.headerRead) << c.name;
        EXPECT_EQ(caseLog.count(c.message), 1) << c.name;
    }
}

TEST_F(CardTransferTest, OldListHoldsTheListBeforeTheLastWrite) {
    SimRig rig(test::setupFor(52));
    CardList a = makeCards(3);
    CardList b = makeCards(25, 900000);
    ASSERT_TRUE(write(rig, prepareCardImages(a, false), false).written);
    const CardListHeader headerA = deviceHeader(rig);
    ASSERT_TRUE(write(rig, prepareCardImages(b, false), false).written);
    // The second write makes the device move its current list, header included, to the old list's
    // place.
    EXPECT_EQ(deviceHeader(rig, kOldList.header), headerA);

    const auto old = read(rig, true);
    for (auto& r : a) r.name.clear();
    EXPECT_EQ(old.cards, a);
    EXPECT_EQ(old.numberRead, 3u);
    EXPECT_EQ(read(rig).cards.size(), 25u);  // the current list is the second one
}

TEST_F(CardTransferTest, CountAboveTheLimitReadsTenThousandCards) {
    SimRig rig(test::setupFor(52));
    CardList list = makeCards(kMaxCards);
    const auto images = prepareCardImages(list, false);
    // The records are put directly into memory, which spares the test a write of 10000 cards.
    rig.device.cardMemory()->setRecords(false, 0, prefixes(images, 12), 12);
    // The header claims 12000 cards, more than the limit, while its checksum covers the 10000
    // stored. The read must cut the count to the limit for the two to agree.
    const CardListHeader header{0, 12000, cardListChecksum(images, 12)};
    rig.device.withMemory([&](sim::RegisterMemory& m) {
        m.setBytes(kCurrentList.header, encodeCardListHeader(header));
    });
    // At 20 cards a block this read takes 500 requests, so the pauses between them are skipped.
    test::NoSleepClock fast;
    const auto back = readCardList(rig.link, fast, log, progress, {true, false, false});
    EXPECT_EQ(back.cards.size(), kMaxCards);
    EXPECT_TRUE(back.checksumMatched);  // the device really holds 10000
    EXPECT_EQ(back.numberRead, kMaxCards);
}

TEST_F(CardTransferTest, ProtectedListNeedsThePasswordAndIsLockedAgain) {
    SimRig rig(fuelSetup(2));
    CardList list = makeCards(5);
    const auto images = prepareCardImages(list, false);
    protection::PasswordContext password;
    password.protectionSupported = true;

    // The device supports protection and no password has been entered, so the save stops before
    // the transfer. The count still being the erased one shows that nothing was written.
    const auto refused =
        saveCardList(rig.link, clock, log, progress, {true, false, images}, password);
    EXPECT_FALSE(refused.attempted());
    EXPECT_EQ(log.count("Введите пароль на вкладке защиты"), 1);
    EXPECT_EQ(deviceHeader(rig).count, kErasedCount);

    // The password typed in the field and the current one are both set, and they match the one in
    // the device.
    password.passwordField = password.currentPassword = "Pass1234";
    const auto saved =
        saveCardList(rig.link, clock, log, progress, {true, false, images}, password);
    EXPECT_TRUE(saved.write.written);
    EXPECT_EQ(deviceHeader(rig).count, 5);
    // Protection is back: a write without the password is refused.
    const std::uint8_t header[8] = {};
    // This goes past saveCardList straight to the link, so the refusal comes from the device
    // itself as an exception answer.
    EXPECT_EQ(
        rig.link.writeRegisters(kCurrentList.header, header, std::chrono::milliseconds(400)).error,
        link::LinkError::ExceptionAnswer);
}

// The password is left empty on purpose: at level 1 the save must go through without asking for
// it.
TEST_F(CardTransferTest, SettingsProtectionLeavesTheCardListOpen) {
    SimRig rig(fuelSetup(1));
    CardList list = makeCards(2);
    protection::PasswordContext password;
    password.protectionSupported = true;
    const auto saved = saveCardList(rig.link, clock, log, progress,
                                    {true, false, prepareCardImages(list, false)}, password);
    EXPECT_TRUE(saved.write.written);
    EXPECT_EQ(log.count("Введите пароль на вкладке защиты"), 0);
}

}  // namespace
}  // namespace zr::cards
