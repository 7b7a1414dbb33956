// Password field rules, generation, the command data and the password files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>

#include "core/app/Language.h"
#include "core/protection/PasswordFiles.h"
#include "core/protection/PasswordRules.h"
#include "core/protection/Protection.h"
#include "core/protection/ProtectionData.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace zr::protection {
namespace {

namespace fs = std::filesystem;

// Replays a fixed list of draws, so a test can predict the generated password exactly.
class ScriptedRandom final : public platform::RandomSource {
  public:
    explicit ScriptedRandom(std::vector<std::uint32_t> values) : values_(std::move(values)) {}
    // at() throws once the list is used up, so a generator that draws more often than expected
    // fails the test instead of reading past the end.
    std::uint32_t next() override { return values_.at(at_++); }

  private:
    std::vector<std::uint32_t> values_;
    std::size_t at_ = 0;
};

// Reads in binary mode so that a stray line ending would show up in the comparison. A file that
// cannot be opened gives an empty string.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PasswordRules, FieldKeyFilter) {
    for (char32_t k : {char32_t{8}, char32_t{15}, U'0', U'9', U'A', U'Z', U'a', U'z'})
        EXPECT_TRUE(acceptsPasswordKey(k)) << int(k);
    // The printable characters include the direct neighbours of the accepted ranges: '/' and ':'
    // around the digits, '@' and '[' around the capitals, '`' and '{' around the small letters.
    for (char32_t k : {char32_t{16}, U' ', U'/', U':', U'@', U'[', U'`', U'{', U'~', U'я'})
        EXPECT_FALSE(acceptsPasswordKey(k)) << int(k);
    EXPECT_TRUE(isWellFormedPassword("Ab3dEf7h"));
    // In order: one character short, one too long, a space, a hyphen, and nothing at all.
    for (const char* bad : {"Ab3dEf7", "Ab3dEf7hX", "Ab3d f7h", "Ab3d-f7h", ""})
        EXPECT_FALSE(isWellFormedPassword(bad));
}

TEST(PasswordRules, LeavingTheFieldChecksItsLength) {
    app::setLanguage(app::Language::Russian);
    test::CaptureLog log;
    const auto shortOne = passwordFieldLeft("abcde", log);
    EXPECT_EQ(shortOne.background, FieldBackground::Salmon);
    // No value and an empty value mean different things: no value keeps the old password, while
    // the empty field below sets the current password to "".
    EXPECT_FALSE(shortOne.currentPassword);  // the previous current password stays
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Пароль должен быть 8 символов");
    EXPECT_EQ(log.lines()[0].colour, app::kLogError);

    const auto empty = passwordFieldLeft("", log);
    EXPECT_EQ(empty.background, FieldBackground::Normal);
    EXPECT_EQ(empty.currentPassword, "");
    EXPECT_EQ(passwordFieldLeft("abcdefgh", log).currentPassword, "abcdefgh");
    // Still the one line from the short password: neither the empty nor the full field adds a
    // message.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(passwordFieldChanged("abcdefgh"), FieldBackground::Normal);
    // An incomplete entry gives Unchanged while it is being typed; the salmon background comes
    // from leaving the field.
    EXPECT_EQ(passwordFieldChanged("abc"), FieldBackground::Unchanged);
}

TEST(PasswordRules, GeneratedPasswordsDrawEveryCharacterEvenly) {
    // 0xFFFFFFFF lies in the incomplete last round of 57 and is drawn again.
    ScriptedRandom random({0, 56, 57, 0xFFFFFFFF, 113, 1, 2, 3, 4});
    // Each accepted draw is taken modulo 57: 0 and 57 give Q, 56 and 113 give 9, and 1 to 4 give
    // W, E, R, T. Nine draws make eight characters because one is rejected. 2^32 is 57 * 75350303
    // + 25, so keeping the last 25 values would favour the first 25 characters.
    EXPECT_EQ(generatePassword(random), "Q9Q9WERT");
    const std::string p = generatePassword(platform::RandomSource::system());
    EXPECT_TRUE(isWellFormedPassword(p));
    for (char c : p) EXPECT_NE(kPasswordAlphabet.find(c), std::string_view::npos);
    // These five look alike in many fonts; without them the 62 letters and digits come down to the
    // 57 used as the modulus above.
    for (char c : std::string("IOl01"))
        EXPECT_EQ(kPasswordAlphabet.find(c), std::string_view::npos);
}

TEST(ProtectionData, CommandLayouts) {
    // The level goes first as a word with its low byte in front, so 2 becomes 2, 0; the eight
    // password characters follow as plain bytes.
    const auto set = encodeSetProtection(2, "Ab3dEf7h");
    EXPECT_EQ((std::vector<std::uint8_t>(set.begin(), set.end())),
              (std::vector<std::uint8_t>{2, 0, 'A', 'b', '3', 'd', 'E', 'f', '7', 'h'}));
    const auto decoded = decodeSetProtection(set);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->level, 2);
    EXPECT_EQ(decoded->password, "Ab3dEf7h");
    // The same length of ten bytes but the other order: the password comes first and two zero
    // bytes fill the end.
    const auto present = encodePresentPassword("Ab3dEf7h");
    EXPECT_EQ(present[8], 0);
    EXPECT_EQ(present[9], 0);
    EXPECT_EQ(decodePassword(present), "Ab3dEf7h");
    const auto key = encodeKey("ABC");
    EXPECT_EQ(key[3], 0);
    EXPECT_EQ(decodeKey(key), "ABC");
    // A key longer than 32 characters is cut, a shorter one is padded with zeros, and decoding
    // stops at the padding.
    EXPECT_EQ(decodeKey(encodeKey(std::string(40, 'K'))), std::string(32, 'K'));
}

// Gives each test a temporary folder of its own, so records written by one test cannot be found by
// another.
class PasswordFilesTest : public ::testing::Test {
  protected:
    test::TempDir folder;
    std::string dir() const { return folder.path(); }
    fs::path root() const { return folder.path(); }
};

TEST_F(PasswordFilesTest, RecordAndDatedCopyHoldExactlyTheEightCharactersForTheOwnerOnly) {
#ifdef _WIN32
    // The dated file name is built from local time, so the zone must be fixed before saving for
    // the expected name to hold on every machine.
    _putenv_s("TZ", "UTC");
    _tzset();
#else
    setenv("TZ", "UTC", 1);
    tzset();
#endif
    test::CaptureLog log;
    const auto when =
        std::chrono::system_clock::from_time_t(1426325405);  // 2015-03-14 09:30:05 UTC
    savePasswordFiles(dir(), 123456, "Ab3dEf7h", when, log);
    const fs::path record = root() / "123456" / "123456pass.txt";
    // The stamp is year, month and day, then hour, minute and second, two digits each: 2015-03-14
    // 09:30:05 gives 150314-093005.
    const fs::path dated = root() / "123456" / "123456_150314-093005pass.txt";
    EXPECT_EQ(recordFilePath(dir(), 123456), record);
    EXPECT_EQ(fileText(record), "Ab3dEf7h");
    EXPECT_EQ(fileText(dated), "Ab3dEf7h");
#ifndef _WIN32  // Windows gives a new file the access rights of its folder
    for (const auto& p : {record, dated}) {
        struct stat st {};
        ASSERT_EQ(stat(p.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for group and others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << p;
    }
#endif
    // Exactly two entries, so saving leaves no temporary file beside the record and its copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(root() / "123456"), fs::directory_iterator()),
              2);
    EXPECT_EQ(readRecordFile(dir(), 123456), "Ab3dEf7h");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PasswordFilesTest, OnlyAnEightByteRecordCounts) {
    fs::create_directories(root() / "77");
    for (const char* content : {"1234567", "123456789", ""}) {
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before it is read back. Opening it again truncates the file, which keeps the rounds
        // independent.
        std::ofstream(root() / "77" / "77pass.txt", std::ios::binary) << content;
        EXPECT_FALSE(readRecordFile(dir(), 77)) << content;
    }
    EXPECT_FALSE(readRecordFile("", 77));
}

TEST_F(PasswordFilesTest, NothingIsWrittenWithoutAFolder) {
    test::CaptureLog log;
    savePasswordFiles("", 5, "Ab3dEf7h", std::chrono::system_clock::now(), log);
    // The folder for a serial number is created on demand, but its parent must exist already. A
    // missing parent is neither created nor reported in the log.
    savePasswordFiles((root() / "missing").string(), 5, "Ab3dEf7h",
                      std::chrono::system_clock::now(), log);
    EXPECT_FALSE(fs::exists(root() / "missing"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PasswordFilesTest, ResolveLetsAFullFieldWin) {
    test::CaptureLog log;
    savePasswordFiles(dir(), 9, "FromFile", std::chrono::system_clock::now(), log);
    const struct {
        const char* field;
        const char* current;
        std::uint32_t serial;
        bool found;
        const char* resolved;
    } cases[] = {
        {"", "", 9, true, "FromFile"},
        {"abc", "OldOne11", 9, true, "FromFile"},
        {"Typed123", "Typed123", 9, true, "Typed123"},
        {"Typed123", "Typed123", 10, false, "Typed123"},
        {"abc", "OldOne11", 10, false, ""},
    };
    for (const auto& c : cases) {
        const PasswordContext context{true, c.field, c.current, dir(), c.serial};
        const auto r = resolvePassword(context);
        EXPECT_EQ(r.found, c.found) << c.field << "/" << c.serial;
        EXPECT_EQ(r.currentPassword, c.resolved) << c.field << "/" << c.serial;
    }
}

}  // namespace
}  // namespace zr::protection
