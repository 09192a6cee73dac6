// Linked into a test program, it gives the program's run an X server of its own (tests/support/OwnXServer)
// before its first test starts and ends it after the last, so that the programs on the display, the
// screenshots and xdotool see only this run's windows, keyboard and pointer. ctest starts the program once
// for each test, so each test has its own display and the tests can run side by side. A test that starts
// servers of its own still can: each one names DISPLAY while it runs and gives it back at its end.
#include "tests/support/process/OwnXServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class OwnXServerEnvironment : public testing::Environment {
public:
    // Before any test suite's set-up, which may already open the display.
    void SetUp() override {
        m_server = std::make_unique<e2e::OwnXServer>();
        // Without it the tests would talk to whatever display the environment named: fail the run instead.
        ASSERT_TRUE(m_server->Running()) << "could not start an X server (Xvfb) for the test";
    }
    void TearDown() override { m_server.reset(); }

private:
    std::unique_ptr<e2e::OwnXServer> m_server;
};

// Registered before main: GoogleTest sets up its environments when the tests run (not when it only lists
// them), in the order of registration.
[[maybe_unused]] testing::Environment* const g_ownXServer =
    testing::AddGlobalTestEnvironment(new OwnXServerEnvironment);

} // namespace
