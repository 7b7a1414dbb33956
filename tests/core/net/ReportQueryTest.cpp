/*
 * Checks the text side of reporting production to a server: encoding values, composing the three
 * queries, judging the reply, reading the server address from the settings, and wording connection
 * failures. Nothing here opens a connection; each function is given plain values and its result is
 * compared. Reply and failure texts follow the current language, which is shared state, so those
 * tests set it first and put Russian back at the end.
 */
#include <gtest/gtest.h>

#include "core/app/Language.h"
#include "core/net/HttpMessages.h"
#include "core/net/ProductionReport.h"
#include "core/net/ServerAddress.h"
#include "core/net/UrlEncoding.h"

namespace zr::net {
namespace {

// Text is converted from UTF-8 to Windows-1251 first, and each resulting byte is then encoded.
// Only ASCII letters and digits stay as they are and a space becomes '+'; even '-', '_', '.' and
// '~' are escaped. A character the code page lacks turns into '?', hence %3f.
TEST(UrlEncoding, BytesOfTheCodePage) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"Цех 2", "%d6%e5%f5+2"},
        {"AbZz09", "AbZz09"},
        {"a-b_c.d~", "a%2db%5fc%2ed%7e"},
        {"&=?+%/", "%26%3d%3f%2b%25%2f"},
        {"Ёё", "%a8%b8"},
        {"€", "%88"},
        {"日", "%3f"},  // not in the code page
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(urlEncode1251(c.text), c.encoded) << c.text;
}

// Fields without a value are still sent, as in "FWVER=". Flags are written as eight upper-case hex
// digits with leading zeros, while percent escapes use lower case.
TEST(ReportQuery, TheThreeReports) {
    EXPECT_EQ(registrationQuery(7900042, "Цех 2"),
              "prog.ashx?SERIAL=7900042&EXECUTOR=%d6%e5%f5+2&BVER=&FLAGS=0&TYPE=0");
    EXPECT_EQ(startedQuery(7900042, "Ivan", ""),
              "prog.ashx?SERIAL=7900042&EXECUTOR=Ivan&FWVER=&STATE=0");
    EXPECT_EQ(finishedQuery(7900042, "Ivan", "", 1, 1),
              "prog.ashx?SERIAL=7900042&EXECUTOR=Ivan&FWVER=&STATE=1&FLAGCHECK=00000001&FLAGRESULT="
              "00000001");
    // Result flags come before check flags in the call, after them in the query.
    EXPECT_EQ(finishedQuery(7, "", "1.05 beta", 0xABCDEF12, 0x2),
              "prog.ashx?SERIAL=7&EXECUTOR=&FWVER=1%2e05+beta&STATE=1&FLAGCHECK=00000002&"
              "FLAGRESULT=ABCDEF12");
}

// The test for "OK" is exact in case and position: " OK" is refused, although its log text is
// trimmed to "OK". In the log text each CR and LF becomes a space, so a line break leaves two.
// Bytes that are not valid UTF-8 are read as Windows-1251.
TEST(ReportAnswer, OnlyATextBeginningWithOkConfirms) {
    app::setLanguage(app::Language::English);
    const struct {
        std::string body;
        bool confirmed;
        std::string logText;
    } cases[] = {
        {"OK", true, ""},
        {"OK: serial 7900042 saved", true, ""},
        {"OK" + std::string(5000, 'x'), true, ""},
        {"ok", false, "ok"},
        {" OK", false, "OK"},
        {"", false, "Empty server response"},
        {"\r\n", false, "Empty server response"},
        {"Serial taken\r\nby another", false, "Serial taken  by another"},
        {"\xce\xf8\xe8\xe1\xea\xe0", false, "Ошибка"},  // Windows-1251
        {"Ошибка", false, "Ошибка"},                    // UTF-8
    };
    for (const auto& c : cases) {
        const ReportAnswer a = readReportAnswer(c.body);
        EXPECT_EQ(a.confirmed, c.confirmed) << c.body;
        // The log text matters only for a refusal, so confirmed rows leave it unchecked.
        if (!c.confirmed) {
            EXPECT_EQ(a.logText, c.logText) << c.body;
        }
    }
    // An error page is cut to one line the log can show, on a character boundary.
    const ReportAnswer page = readReportAnswer(std::string(300, 'x') + "\xd0\x96");
    EXPECT_LE(page.logText.size(), 200u);
    // 199 bytes plus a two-byte letter make 201. A cut at 200 would split the letter, so it is
    // dropped whole.
    EXPECT_EQ(readReportAnswer(std::string(199, 'x') + "Ж").logText, std::string(199, 'x'));
    app::setLanguage(app::Language::Russian);
}

// Without a scheme, http is assumed. The port is left out of the URL when it is the scheme's
// default: 80 for http, 443 for https. Surrounding spaces and one closing slash are accepted, but
// a path, query or user name is not. Ports run from 1 to 65535, so 0 and 65536 are both refused.
TEST(ServerAddress, SettingTexts) {
    const struct {
        const char* text;
        // No value means the setting must be refused.
        std::optional<std::string> url;  // of "/p"
    } cases[] = {
        {"docs.example.org", "http://docs.example.org/p"},
        {"127.0.0.1:8080", "http://127.0.0.1:8080/p"},
        {"  db-host_1:80 ", "http://db-host_1/p"},
        {"http://Docs.Example.org/", "http://Docs.Example.org/p"},
        {"HTTP://docs:81", "http://docs:81/p"},
        {"[::1]:8080", "http://[::1]:8080/p"},
        {"[::1]", "http://[::1]/p"},
        {"", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:", std::nullopt},
        {"host:80x", std::nullopt},
        {"host/path", std::nullopt},
        {"host?x=1", std::nullopt},
        {"user@host", std::nullopt},
        {"https://docs.example.org", "https://docs.example.org/p"},
        {"https://docs.example.org:8443/", "https://docs.example.org:8443/p"},
        {"https://docs:443", "https://docs/p"},
        {"ftp://host", std::nullopt},
        {"ho st", std::nullopt},
        {"-host", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]x", std::nullopt},
        {"[g::1]", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto a = parseServerAddress(c.text);
        EXPECT_EQ(a.has_value(), c.url.has_value()) << c.text;
        // EXPECT_EQ does not stop the test, so both optionals are checked before they are
        // dereferenced.
        if (a && c.url) {
            EXPECT_EQ(a->url("/p"), *c.url) << c.text;
        }
    }
}

// The stage chooses the wording and the error number is inserted as it is. The language is looked
// up at each call, so switching it halfway takes effect at once.
TEST(HttpMessages, StageLinesInBothLanguages) {
    app::setLanguage(app::Language::Russian);
    EXPECT_EQ(httpFailureText(platform::HttpStage::Connect, 12007),
              "Ошибка 12007 при установлении соединения");
    EXPECT_EQ(httpFailureText(platform::HttpStage::ReadAnswer, 56),
              "Ошибка 56 при получении ответа");
    app::setLanguage(app::Language::English);
    EXPECT_EQ(httpFailureText(platform::HttpStage::OpenSession, 2),
              "Error 2 while opening the connection");
    EXPECT_EQ(httpFailureText(platform::HttpStage::OpenRequest, 3),
              "Error 3 while creating the request");
    EXPECT_EQ(httpFailureText(platform::HttpStage::SendRequest, 28), "Error 28 while sending data");
    app::setLanguage(app::Language::Russian);
}

}  // namespace
}  // namespace zr::net
