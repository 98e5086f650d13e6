// What the cloud client tests share: a loopback server per test, proxies kept out of the way,
// and an address where nothing listens.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "loopback.hpp"

namespace morvane::cloud::testing {

class LoopbackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("NO_PROXY", "127.0.0.1,localhost", 1); }

    ScriptedServer server;
};

// The base address of a server that has just closed: connections to it are refused.
inline std::string closed_base() {
    int port = 0;
    {
        const ScriptedServer gone;
        port = gone.port();
    }
    return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace morvane::cloud::testing
