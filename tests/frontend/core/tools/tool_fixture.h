#pragma once
// One korvhost for a test suite of the tool windows, and a fake desktop connected to it.

#include <gtest/gtest.h>

#include <memory>

#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/frontend/core/tools/fake_tool_desktop.h"

namespace fe_tools_test {

class ToolSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
    // A desktop over its own initialisation file, connected to the suite's server.
    std::unique_ptr<FakeToolDesktop> Desktop(const std::vector<std::string>& ini) {
        auto desktop = std::make_unique<FakeToolDesktop>(ini, fe_test::SuiteKorvhost::Port());
        EXPECT_TRUE(desktop->connected);
        return desktop;
    }
};

}  // namespace fe_tools_test
