// The event log's record layout, its lines in the text file, the days of the chart and
// the CSV table.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/link/Crc8.h"
#include "core/eventlog/EventLogCsv.h"
#include "core/eventlog/EventLogDays.h"
#include "core/eventlog/EventLogFormat.h"
#include "core/eventlog/EventLogRecord.h"
#include "support/LanguageScope.h"

namespace zr::eventlog {
namespace {

using app::Language;
using test::LanguageScope;

// transactionBytes holds this number in bytes 34 to 37, and the dates in the expected lines and
// CSV rows follow from it, so they have to change together. It is 29700 seconds past midnight UTC.
constexpr std::uint32_t k0815 = 1709626500;  // 05.03.2024 08:15:00 UTC

// A transaction as the device would send it, laid out byte by byte.
std::vector<std::uint8_t> transactionBytes(std::size_t size = kShortRecordBytes) {
    // Bytes not set below stay zero: the upper bytes of the amount and card numbers and, in a
    // 64-byte record, the texts from byte 40 on.
    std::vector<std::uint8_t> b(size, 0);
    b[0] = 1;                                                // packet
    b[1] = 0xF0;                                             // address
    b[2] = 0x39, b[3] = 0x30;                                // 12345 ml
    b[6] = 95;                                               // T
    b[10] = 0x20, b[11] = 0xB9, b[12] = 0x5B;                // fueller 0x5BB920
    b[18] = 0x34, b[19] = 0x12;                              // driver 0x1234
    // Coordinates are counted in 1/1200000 of a degree: 66000000 / 1200000 = 55.0 for the
    // latitude, and 45120000 / 1200000 = 37.6 for the longitude.
    b[26] = 0x80, b[27] = 0x14, b[28] = 0xEF, b[29] = 0x03;  // 66,000,000
    b[30] = 0x00, b[31] = 0x7A, b[32] = 0xB0, b[33] = 0x02;  // 45,120,000
    b[34] = 0x84, b[35] = 0xD4, b[36] = 0xE6, b[37] = 0x65;  // 1709626500
    b[38] = 7;                                               // status
    // The CRC covers bytes 0 to 37, so it has to be computed after they are all set. The status in
    // byte 38 lies outside it.
    b[39] = link::crc8(std::span(b).first(38));
    return b;
}

EventLogRecord transaction() {
    return *decodeEventLogRecord(transactionBytes());
}

// An event is a transaction with its flag, code and parameter replaced. Amount, driver and place
// remain, which is why event rows of the CSV test still carry 12.345 litres and driver 4660. The
// fueller number is zeroed, since in the record's bytes the event code and marker take its place.
EventLogRecord event(std::uint8_t code, std::uint32_t value = 0) {
    EventLogRecord r = transaction();
    r.event = true;
    r.eventCode = code;
    r.fuellerId = 0;
    r.parameter = value;
    return r;
}

// Long records begin at version 119 for type 64 and at 127 for type 53; surname mode makes both
// long at lower versions too. Type 52 stays at 40 bytes even at 300.
TEST(EventLogRecord, SizeFollowsTypeVersionAndSurnameMode) {
    const struct {
        std::uint8_t type;
        int version;
        bool surnames;
        std::size_t size;
    } cases[] = {
        {64, 118, false, 40}, {64, 119, false, 64}, {53, 126, false, 40}, {53, 127, false, 64},
        {53, 120, true, 64},  {64, 100, true, 64},  {52, 300, false, 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventLogRecordBytes(c.type, c.version, c.surnames), c.size)
            << int(c.type) << " " << c.version << " " << c.surnames;
}

TEST(EventLogRecord, DecodesEveryFieldLittleEndian) {
    const EventLogRecord r = transaction();
    EXPECT_EQ(r.packet, 1);
    EXPECT_EQ(r.address, 0xF0);
    EXPECT_EQ(r.fuelMl, 12345);
    EXPECT_EQ(r.parameter, 95u);
    EXPECT_FALSE(r.event);
    EXPECT_EQ(r.fuellerId, 0x5BB920u);
    EXPECT_EQ(r.driverId, 0x1234u);
    EXPECT_EQ(r.latitude, 66000000u);
    EXPECT_EQ(r.longitude, 45120000u);
    EXPECT_EQ(r.time, k0815);
    EXPECT_EQ(r.status, 7);
    EXPECT_FALSE(r.longRecord);

    auto b = transactionBytes();
    // An event is marked in the eight bytes of the fueller number: the code in byte 10 and 0x11 in
    // bytes 11 to 17. These lie under the CRC, which has to be computed again.
    std::fill(b.begin() + 10, b.begin() + 18, 0x11);
    b[10] = 9;
    b[39] = link::crc8(std::span(b).first(38));
    const auto e = decodeEventLogRecord(b);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->event);
    EXPECT_EQ(e->eventCode, 9);
}

TEST(EventLogRecord, EmptyAndCrcRules) {
    const auto good = transactionBytes(kLongRecordBytes);
    auto changed = [&](std::size_t at, std::uint8_t value) {
        auto b = good;
        b[at] = value;
        return b;
    };
    auto erased = std::vector<std::uint8_t>(kShortRecordBytes, 0xFF);
    auto noParameter = good;
    // Empty requires FF in both the address and the four parameter bytes. Either one alone is an
    // ordinary record once its CRC fits.
    std::fill(noParameter.begin() + 6, noParameter.begin() + 10, 0xFF);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        RecordState state;
    } cases[] = {
        {"as sent", good, RecordState::Valid},
        {"erased memory", erased, RecordState::Empty},
        {"address FF with a parameter",
         [&] {
             auto b = changed(1, 0xFF);
             b[39] = link::crc8(std::span(b).first(38));
             return b;
         }(),
         RecordState::Valid},
        {"parameter FF with another address",
         [&] {
             auto b = noParameter;
             b[39] = link::crc8(std::span(b).first(38));
             return b;
         }(),
         RecordState::Valid},
        {"address and parameter FF",
         [&] {
             // The CRC isn't renewed here, and the record still counts as Empty and not as BadCrc.
             auto b = noParameter;
             b[1] = 0xFF;
             return b;
         }(),
         RecordState::Empty},
        {"byte 0 spoilt", changed(0, 2), RecordState::BadCrc},
        {"byte 37 spoilt", changed(37, 0), RecordState::BadCrc},
        {"status spoilt", changed(38, 0), RecordState::Valid},
        {"name byte spoilt", changed(50, 'x'), RecordState::Valid},
        {"39 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 39),
         RecordState::TooShort},
    };
    // Only a Valid record may be decoded. Spoilt status and name bytes pass, as they lie outside
    // the CRC, while 39 bytes are too short to hold the CRC byte.
    for (const auto& c : cases) {
        EXPECT_EQ(checkEventLogRecord(c.bytes), c.state) << c.what;
        EXPECT_EQ(decodeEventLogRecord(c.bytes).has_value(), c.state == RecordState::Valid)
            << c.what;
    }
}

TEST(EventLogRecord, EncodesWhatItDecodes) {
    for (std::size_t size : {kShortRecordBytes, kLongRecordBytes}) {
        const auto bytes = transactionBytes(size);
        EXPECT_EQ(encodeEventLogRecord(*decodeEventLogRecord(bytes), size), bytes) << size;
    }
    EventLogRecord withNames = event(7);
    setVersionText(withNames, "DOZE-1.31");
    EXPECT_EQ(decodeEventLogRecord(encodeEventLogRecord(withNames, kLongRecordBytes)), withNames);
    // A 40-byte record has no room for the text.
    const auto shortOne = decodeEventLogRecord(encodeEventLogRecord(withNames, kShortRecordBytes));
    EXPECT_EQ(versionTextOf(*shortOne), "");
}

TEST(EventLogRecord, TextsOfTheExtraBytes) {
    EventLogRecord r = transaction();
    // The 24 extra bytes of a long record hold 6 characters of the fueller's name and 18 of the
    // driver's, one byte each in Windows-1251. The limits count characters, not UTF-8 bytes, where
    // a Cyrillic letter takes two.
    setNames(r, "Иванов", "Петров Сергей Иванович");  // the driver's name is cut at 18
    EXPECT_EQ(fuellerNameOf(r), "Иванов");
    EXPECT_EQ(driverNameOf(r), "Петров Сергей Иван");
    const auto bytes = encodeEventLogRecord(r, kLongRecordBytes);
    EXPECT_EQ(bytes[40], 0xC8);  // "И" in Windows-1251
    setNames(r, "Иванова", "");  // six characters at most: the seventh is not kept
    EXPECT_EQ(fuellerNameOf(r), "Иванов");
    setVersionText(r, "DUZI-1.25");
    EXPECT_EQ(versionTextOf(r), "DUZI-1.25");
    // A zero character ends a text: nothing after it is kept.
    setNames(r, std::string("ab\0cd", 5), "");
    EXPECT_EQ(fuellerNameOf(r), "ab");
    // In the given text, index 2 is the zero and index 3 the letter c; a copy that ran past the
    // zero would leave c here.
    EXPECT_EQ(r.extra[3], 0);
}

// The ids are 0x5BB920 = 6011168 and 0x1234 = 4660, and 12345 ml rounds to 12.3 litres. The
// address is hexadecimal in both forms; hexIds changes only the two card numbers. Column widths
// are part of the expected text.
TEST(EventLogLine, WorkedExamplesOfTheColumns) {
    LanguageScope english(Language::English);
    const EventLogEntry e{5, transaction()};
    const std::string prefix = " 0005:  05.03.2024  08:15:00   55.00000   37.60000    f0        1";
    EventLogFormat plain;
    EXPECT_EQ(*eventLogLine(e, plain),
              prefix + "          6011168            4660     95      12.3       7\r\n");
    EventLogFormat hex;
    hex.hexIds = true;
    EXPECT_EQ(*eventLogLine(e, hex),
              prefix + "           5bb920            1234     95      12.3       7\r\n");

    EventLogEntry named = e;
    setNames(named.record, "Иванов", "Петров");
    EventLogFormat names;
    names.surnameMode = true;
    EXPECT_EQ(*eventLogLine(named, names),
              prefix +
                  "          6011168            4660     95      12.3       7    Иванов     "
                  "Петров\r\n");

    // A card number with its top bit set is an unsigned number, not a negative one.
    named.record.driverId = 0x8000000000001234ull;
    // 2^63 + 4660 = 9223372036854780468. The spaces around the number make sure the whole column
    // is compared.
    EXPECT_NE(eventLogLine(named, plain)->find(" 9223372036854780468 "), std::string::npos);
    // Millilitres that round: 40260 ml is 40.3 L, a negative amount keeps its sign.
    named.record.fuelMl = 40260;
    EXPECT_NE(eventLogLine(named, plain)->find("    40.3   "), std::string::npos);
    named.record.fuelMl = -500;
    EXPECT_NE(eventLogLine(named, plain)->find("    -0.5   "), std::string::npos);
}

TEST(EventLogLine, NumbersKeepTheirDotUnderACommaLocale) {
    // The text is copied because the string that setlocale returns may be overwritten by its next
    // call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale here";
    // The line has to be built while the comma locale is set. The checks need only the finished
    // text, so the locale is put back first.
    const auto line = eventLogLine({5, transaction()}, {});
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_NE(line->find(" 55.00000   37.60000 "), std::string::npos) << *line;
    EXPECT_NE(line->find("  12.3 "), std::string::npos) << *line;
}

// How the parameter appears depends on the code: a count padded to three places for code 4, plain
// for codes 9 and 10, and at least four hexadecimal digits for code 8, so 0x2A becomes 002a.
TEST(EventLogLine, EventsInBothLanguages) {
    EventLogRecord powerOn = event(0);
    setVersionText(powerOn, "DOZE-1.31");
    EventLogRecord update = event(7);
    setVersionText(update, "DOZE-1.31");
    EventLogRecord updateWithoutText = event(7);
    setVersionText(updateWithoutText, "");
    // The first flag tells that the device writes version texts. It matters for power on, code 0,
    // while an update, code 7, shows its text without the flag.
    const EventLogFormat versioned{true, false, false};
    const EventLogFormat older{};
    const struct {
        EventLogRecord record;
        EventLogFormat format;
        const char* ru;
        const char* en;
    } cases[] = {
        {powerOn, versioned, "+++ включение питания  +++ Версия: DOZE-1.31",
         "+++ power on +++ Version: DOZE-1.31"},
        // On devices without version texts the bytes are not looked at.
        {powerOn, older, "+++ включение питания  +++", "+++ power on +++"},
        {event(1), older, "--- отключение питания ---", "--- power off ---"},
        {event(4, 45), older, "--> запись  45 карт в прибор", "--> write  45 cards to device"},
        {event(5), older, "!!! стирание журнала !!!", "!!! log erase !!!"},
        {event(6), older, "!!! изменение конфигурации !!!", "!!! configuration changed !!!"},
        // Whenever the record is long, on any device.
        {update, older, "### обновление прошивки  - Bерсия: DOZE-1.31",
         "### firmware update - Version: DOZE-1.31"},
        {updateWithoutText, older, "### обновление прошивки ", "### firmware update"},
        {event(7), versioned, "### обновление прошивки ", "### firmware update"},
        {event(8, 0x1A2B), older, "!!! технологич. информ. = 1a2b", "!!! technical info = 1a2b"},
        {event(8, 0x2A), older, "!!! технологич. информ. = 002a", "!!! technical info = 002a"},
        {event(9, 45), older, "<-> изменение карт в приборе (стало 45 карт)",
         "<-> cards changed in device (now 45 cards)"},
        {event(10, 2), older, "!!! установка защиты в приборе (уровень - 2)",
         "!!! protection set in device (level - 2)"},
        {event(11), older, "!!! сброс защиты в приборе", "!!! protection reset in device"},
        {event(12), older, "!!! сброс защиты в приборе хэшем",
         "!!! protection reset in device by hash"},
        {event(13), older, "!!! изменение идентификатора прибора", "!!! device identifier changed"},
    };
    const std::string prefix =
        " 0005:  05.03.2024  08:15:00   55.00000   37.60000    f0        1    ";
    for (const auto& c : cases) {
        for (Language language : {Language::Russian, Language::English}) {
            LanguageScope scope(language);
            const char* expected = language == Language::Russian ? c.ru : c.en;
            EXPECT_EQ(eventLogLine({5, c.record}, c.format), prefix + expected + "\r\n");
        }
    }
    // Codes with no description yield an empty optional from both functions, so a caller must
    // check before using the line.
    for (std::uint8_t code : {2, 3, 14, 255}) {
        EXPECT_FALSE(eventLogLine({1, event(code)}, versioned)) << int(code);
        EXPECT_FALSE(eventDescription(event(code), versioned)) << int(code);
    }
}

// Ticking the box isn't enough: hexadecimal ids need type 64 from version 124 or type 53 from 130.
// Type 53 at 131 without the tick stays decimal, and so does type 52 at 300.
TEST(EventLogLine, OldFormatOnlyWhereTheDeviceTakesIt) {
    const struct {
        std::uint8_t type;
        int version;
        bool checked;
        bool hex;
    } cases[] = {
        {64, 124, true, true},  {64, 123, true, false},  {53, 130, true, true},
        {53, 129, true, false}, {53, 131, false, false}, {52, 300, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventLogFormat(c.type, c.version, false, c.checked).hexIds, c.hex)
            << int(c.type) << " " << c.version;
}

TEST(EventLogLine, HeaderAndSeparators) {
    LanguageScope english(Language::English);
    const std::string equals126(126, '=');
    EXPECT_EQ(eventLogSeparator(false), equals126 + "\r\n");
    EXPECT_EQ(eventLogSeparator(true), equals126 + std::string(30, '=') + "\r\n");
    EXPECT_EQ(eventLogHeader(false),
              "Entry      Date    Time,GMT    Latitude    Longitude Address Packet No  Fueller ID"
              "          Driver ID     T,sec  Fuel,L      Status\r\n" +
                  equals126 + "\r\n");
    EXPECT_TRUE(eventLogHeader(true).starts_with(
        "Entry      Date    Time,GMT    Latitude    Longitude Address Packet No  Fueller ID"
        "          Driver ID     T,sec  Fuel,L      Status Fueller    Driver\r\n"));
    LanguageScope russian(Language::Russian);
    EXPECT_TRUE(eventLogHeader(true).starts_with("Запись     Дата    Bремя,GMT"));
    EXPECT_NE(eventLogHeader(true).find("Статус Заправшик  Водитель\r\n"), std::string::npos);
}

TEST(EventLogDays, LitresOfTheFuellingsOfEachDay) {
    auto at = [](std::uint32_t time, std::int32_t ml, bool isEvent = false) {
        EventLogRecord r = isEvent ? event(1) : transaction();
        r.time = time;
        r.fuelMl = ml;
        return EventLogEntry{1, r};
    };
    const std::uint32_t day = 86400;
    // The next day comes first in the input, yet the result is in date order. For 5 March 12345 +
    // 655 = 13000 ml in two fuellings; the event's 99999 ml are left out.
    const auto days = litresPerDay({at(k0815 + day, 1000), at(k0815, 12345), at(k0815 + 60, 655),
                                    at(k0815 + 120, 99999, true)});
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].dateText(), "05.03.2024");
    EXPECT_EQ(days[0].millilitres, 13000);
    EXPECT_EQ(days[0].fuellings, 2);
    EXPECT_EQ(days[1].dateText(), "06.03.2024");
    EXPECT_DOUBLE_EQ(days[1].litres(), 1.0);
}

class EventLogCsvTest : public ::testing::Test {
  protected:
    LanguageScope english_{Language::English};

    // The three records cover a name with a comma and quotes, an id above 2^63, a negative amount,
    // a version text and an event with a parameter. The gaps in the entry numbers have to survive
    // as well.
    static std::vector<EventLogEntry> sample() {
        EventLogRecord fuelling = transaction();
        setNames(fuelling, "Иванов", "Smith, \"Jr\"");
        fuelling.driverId = 0x8000000000001234ull;
        fuelling.fuelMl = -500;
        EventLogRecord powerOn = event(0);
        setVersionText(powerOn, "DOZE-1.31");
        return {{1, powerOn}, {5, fuelling}, {7, event(8, 0x1A2B)}};
    }
};

TEST_F(EventLogCsvTest, ColumnsAndRows) {
    const EventLogFormat format{true, true, false};
    // Quotes are doubled inside a quoted field. The description that starts with a plus sign gets
    // an apostrophe in front, which makes a spreadsheet take it as text and not as a formula. The
    // parameter fills t_sec for a transaction and event_value for an event, where 0x1A2B = 6699 is
    // written in decimal.
    const std::string csv = writeEventLogCsv(sample(), format);
    const std::string header =
        "entry,time,kind,event_code,event,fuel_l,t_sec,event_value,fueller_id,driver_id,"
        "fueller_name,driver_name,latitude,longitude,address,packet,status,version\r\n";
    EXPECT_EQ(csv,
              header +
                  "1,2024-03-05T08:15:00Z,event,0,'+++ power on +++ Version: DOZE-1.31,12.345,,0,,"
                  "4660,,,55.0000000,37.6000000,240,1,7,DOZE-1.31\r\n"
                  "5,2024-03-05T08:15:00Z,transaction,,,-0.500,95,,6011168,9223372036854780468,"
                  "Иванов,\"Smith, \"\"Jr\"\"\",55.0000000,37.6000000,240,1,7,\r\n"
                  "7,2024-03-05T08:15:00Z,event,8,!!! technical info = 1a2b,12.345,,6699,,4660,,,"
                  "55.0000000,37.6000000,240,1,7,\r\n");
}

TEST_F(EventLogCsvTest, ReadsBackWhatItWrote) {
    const EventLogFormat format{true, true, false};
    std::string error;
    const auto table = readEventLogCsv(writeEventLogCsv(sample(), format), error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->entries, sample());
    EXPECT_TRUE(table->format.surnameMode);

    // Another column order, a byte order mark, a column of its own and a blank line.
    const auto reordered = readEventLogCsv(
        "\xEF\xBB\xBFnote,version,status,packet,address,longitude,latitude,driver_name,fueller_"
        "name,"
        "driver_id,fueller_id,event_value,t_sec,fuel_l,event,event_code,kind,time,entry\r\n"
        "x,,0,3,208,37.6,55,,,77,6011168,,60,1.5,,,transaction,2024-03-06T00:00:00Z,12\r\n\r\n",
        error);
    // Columns are found by their header names, so their order is free and the unknown column note
    // is passed over.
    ASSERT_TRUE(reordered) << error;
    ASSERT_EQ(reordered->entries.size(), 1u);
    const EventLogEntry& e = reordered->entries[0];
    EXPECT_EQ(e.entry, 12);
    EXPECT_EQ(e.record.fuelMl, 1500);
    EXPECT_EQ(e.record.latitude, 66000000u);
    EXPECT_EQ(e.record.address, 208);
    // Midnight of 6 March is one day after k0815, less its 8 h 15 min.
    EXPECT_EQ(e.record.time, k0815 + 86400 - 8 * 3600 - 15 * 60);
    // The name columns are present but blank here, so surname mode depends on names found in the
    // rows and not on the header.
    EXPECT_FALSE(reordered->format.surnameMode);
}

TEST_F(EventLogCsvTest, RefusesWhatIsNoLog) {
    const std::string header =
        "entry,time,kind,event_code,event,fuel_l,t_sec,event_value,fueller_id,driver_id,"
        "fueller_name,driver_name,latitude,longitude,address,packet,status,version\r\n";
    const std::string good =
        "1,2024-03-05T08:15:00Z,transaction,,,1.000,95,,5,6,,,55,37,240,1,0,\r\n";
    // Puts an altered copy after the good row: the header is row 1, the good row is 2 and the
    // altered one is 3, as the messages say. The text to replace must occur in the good row, or
    // replace throws; its first occurrence is the one changed.
    auto row = [&](const std::string& from, const std::string& to) {
        std::string r = good;
        r.replace(r.find(from), from.size(), to);
        return header + good + r;
    };
    // Several values lie just past a limit: 1.0001 litres is finer than a millilitre,
    // 18446744073709551616 is 2^64, and 256 doesn't fit a byte.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "File is empty"},
        {"entry,time\r\n1,2024-03-05T08:15:00Z\r\n", "No column kind"},
        {row("2024-03-05", "2024-02-30"), "Row 3: bad value in column time"},
        {row("08:15:00Z", "08:15:00"), "Row 3: bad value in column time"},
        {row("transaction", "fuelling"), "Row 3: unknown kind fuelling"},
        {row("1,2024", "1025,2024"), "Row 3: bad value in column entry"},
        {row("1.000", "1.0001"), "Row 3: bad value in column fuel_l"},
        {row("1.000", "+1"), "Row 3: bad value in column fuel_l"},
        {row(",5,6,", ",-5,6,"), "Row 3: bad value in column fueller_id"},
        {row(",5,6,", ",5,18446744073709551616,"), "Row 3: bad value in column driver_id"},
        {row(",55,", ",-55,"), "Row 3: bad value in column latitude"},
        {row(",240,", ",256,"), "Row 3: bad value in column address"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(readEventLogCsv(c.text, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace zr::eventlog
