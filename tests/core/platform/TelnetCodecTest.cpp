// The Telnet side of an RFC 2217 port, checked against bytes written by hand: what the
// program sends for line settings and data, and how it reads what ser2net 4.3 sends
// (the greeting and answers below were taken from a ser2net on a pty).
#include <gtest/gtest.h>

#include "core/platform/HexText.h"
#include "core/platform/TelnetCodec.h"

namespace zr::platform::telnet {
namespace {

Bytes hex(const char* text) {
    return *parseHex(text);
}

std::vector<Event> decode(const Bytes& in, Decoder& d) {
    std::vector<Event> events;
    d.feed(in, events);
    return events;
}

TEST(TelnetCodec, LineSettingsAreFourCommandsWithTheSpeedHighByteFirst) {
    EXPECT_EQ(toHex(lineSettingsCommands({9600, FrameFormat::O1})),
              "fffa2c0100002580fff0"  // SET-BAUDRATE 9600
              "fffa2c0208fff0"        // SET-DATASIZE 8
              "fffa2c0302fff0"        // SET-PARITY odd
              "fffa2c0401fff0");      // SET-STOPSIZE 1
    EXPECT_EQ(toHex(lineSettingsCommands({115200, FrameFormat::N2})),
              "fffa2c010001c200fff0fffa2c0208fff0fffa2c0301fff0fffa2c0402fff0");
    EXPECT_EQ(toHex(lineSettingsCommands({19200, FrameFormat::E1})).substr(34, 14),
              "fffa2c0303fff0");
}

TEST(TelnetCodec, DataBytesFFAreDoubledAndCrGetsNulOutsideBinaryMode) {
    Bytes out;
    appendData(out, hex("f003ff0d0aff"), true);
    EXPECT_EQ(toHex(out), "f003ffff0d0affff");
    out.clear();
    appendData(out, hex("0d0dff"), false);
    EXPECT_EQ(toHex(out), "0d000d00ffff");
    // 0xFF inside a command's value is doubled as well.
    const std::uint8_t value[] = {0x00, 0xff};
    EXPECT_EQ(toHex(comPortCommand(ComPortCommand::SetBaudRate, value)), "fffa2c0100fffffff0");
}

TEST(TelnetCodec, Ser2netGreetingAndAnswersDecodeInOrder) {
    Decoder d;
    const auto greeting = decode(hex("fffb03fffd03fffb01fffe01fffd00fffb00fffd2c"), d);
    ASSERT_EQ(greeting.size(), 7u);
    EXPECT_EQ(greeting[0].kind, Event::Kind::Negotiation);
    EXPECT_EQ(greeting[0].verb, kWill);
    EXPECT_EQ(greeting[0].option, kSuppressGoAhead);
    EXPECT_EQ(greeting[6].verb, kDo);
    EXPECT_EQ(greeting[6].option, kComPort);

    // Answers to SET-BAUDRATE 9600 and SET-PARITY odd, then a Modbus answer with an
    // escaped 0xFF, a purge answer, and more data.
    const auto answers =
        decode(hex("fffa2c6500002580fff0fffa2c6702fff0f00302ffff34fffa2c7001fff0c5"), d);
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answeredCommand(answers[0]), ComPortCommand::SetBaudRate);
    EXPECT_EQ(answerBaud(answers[0]), 9600u);
    EXPECT_EQ(answeredCommand(answers[1]), ComPortCommand::SetParity);
    EXPECT_EQ(answerByte(answers[1]), kParityOdd);
    EXPECT_EQ(answers[2].kind, Event::Kind::Data);
    EXPECT_EQ(toHex(answers[2].value), "f00302ff34");
    EXPECT_EQ(answeredCommand(answers[3]), ComPortCommand::PurgeData);
    EXPECT_EQ(toHex(answers[4].value), "c5");
}

TEST(TelnetCodec, CommandsCutAnywhereAreJoined) {
    const Bytes whole = hex("01fffa2c6500002580fff002ffff03fffd2c04");
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        Decoder d;
        std::vector<Event> events;
        d.feed(std::span(whole).first(cut), events);
        d.feed(std::span(whole).subspan(cut), events);
        Bytes data;
        int comPort = 0;
        int negotiations = 0;
        for (const auto& e : events) {
            if (e.kind == Event::Kind::Data)
                data.insert(data.end(), e.value.begin(), e.value.end());
            comPort += e.kind == Event::Kind::ComPort && answerBaud(e) == 9600u;
            negotiations += e.kind == Event::Kind::Negotiation && e.option == kComPort;
        }
        EXPECT_EQ(toHex(data), "0102ff0304") << cut;
        EXPECT_EQ(comPort, 1) << cut;
        EXPECT_EQ(negotiations, 1) << cut;
    }
}

TEST(TelnetCodec, WhatTheLineMustNotSeeIsDropped) {
    Decoder d;
    // NOP and GA, another option's subnegotiation, a COM-PORT one longer than any answer,
    // and one broken off by a negotiation: only the data and that negotiation remain.
    Bytes in = hex("41fff1fff942fffa1801020304fff043fffa2c65");
    in.insert(in.end(), Decoder::kMaxSubnegotiation + 8, 0x11);
    const Bytes tail = hex("fff044fffa2c6500fffb0045");
    in.insert(in.end(), tail.begin(), tail.end());
    const auto events = decode(in, d);
    Bytes data;
    int negotiations = 0;
    for (const auto& e : events) {
        EXPECT_NE(e.kind, Event::Kind::ComPort);
        if (e.kind == Event::Kind::Data) data.insert(data.end(), e.value.begin(), e.value.end());
        negotiations += e.kind == Event::Kind::Negotiation;
    }
    EXPECT_EQ(toHex(data), "4142434445");
    EXPECT_EQ(negotiations, 1);
}

// Against ser2net's greeting: its requests that answer the program's offers get no reply,
// echo is refused once, and a server that asks again gets no second refusal.
TEST(TelnetCodec, NegotiationAnswersOnlyWhatIsNew) {
    Negotiation n;
    EXPECT_EQ(toHex(n.offers()), "fffb2cfffb00fffd00fffb03fffd03");
    EXPECT_FALSE(n.comPortAccepted());
    EXPECT_FALSE(n.comPortRefused());
    Bytes replies;
    Decoder d;
    for (const auto& e : decode(hex("fffb03fffd03fffb01fffe01fffd00fffb00fffd2cfffb01"), d)) {
        const Bytes r = n.react(e.verb, e.option);
        replies.insert(replies.end(), r.begin(), r.end());
    }
    EXPECT_EQ(toHex(replies), "fffe01");  // DONT ECHO, once
    EXPECT_TRUE(n.comPortAccepted());
    EXPECT_TRUE(n.ourBinary());
    EXPECT_TRUE(n.serverBinary());
    // Taken back by the server: acknowledged once.
    EXPECT_EQ(toHex(n.react(kDont, kBinary)), "fffc00");
    EXPECT_EQ(toHex(n.react(kDont, kBinary)), "");
    EXPECT_FALSE(n.ourBinary());
    // Asked anew: agreed again.
    EXPECT_EQ(toHex(n.react(kDo, kBinary)), "fffb00");

    Negotiation refused;
    refused.offers();
    EXPECT_EQ(toHex(refused.react(kDont, kComPort)), "");
    EXPECT_TRUE(refused.comPortRefused());
}

TEST(TelnetCodec, CrNulIsCrWhileTheServerIsNotBinary) {
    Decoder d;
    auto events = decode(hex("0d000d0a0d00"), d);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(toHex(events[0].value), "0d0d0a0d");
    d.setServerBinary(true);
    events = decode(hex("0d00"), d);
    EXPECT_EQ(toHex(events[0].value), "0d00");
}

}  // namespace
}  // namespace zr::platform::telnet
