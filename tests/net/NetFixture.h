#pragma once

// What the HTTP client tests share: English messages, no proxy between the client and
// the loopback server, and short waits for servers that never answer.
#include <gtest/gtest.h>

#include <chrono>

#include "core/app/Language.h"
#include "core/net/HttpMessages.h"
#include "support/ScopedEnv.h"

namespace zr::test {

class NetTest : public ::testing::Test {
  protected:
    void SetUp() override { app::setLanguage(app::Language::English); }
    void TearDown() override { app::setLanguage(app::Language::Russian); }

    ScopedEnv noProxy_{"no_proxy", "127.0.0.1,localhost"};
    ScopedEnv noProxyUpper_{"NO_PROXY", "127.0.0.1,localhost"};

  public:
    static net::NetTimeouts shortWaits() {
        net::NetTimeouts t;
        t.connect = std::chrono::seconds(2);
        t.idle = std::chrono::seconds(1);
        return t;
    }
};

}  // namespace zr::test
