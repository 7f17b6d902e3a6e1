// The server-log entries of a connection: the header entry and the closing
// entry keep the engine's layout (a line end and two tabs) while the peer's
// name stays on its line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "server/tcp/BodyTestSupport.h"
#include "server/tcp/SocketlessConnTestSupport.h"
#include "server/base/ServerLog.h"
#include "server/tcp/server/ServerConnection.h"

namespace ZB_FILE_LOCAL {

// Trace on without a file: every entry goes to the debug stream.
class ServerLogEntriesTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        gTS.trace = 1;
    }
    void TearDown() override {
        gTS = m_log;
        BodyTest::TearDown();
    }

    SocketlessConnScope const m_socketless;
    TSGlobals const m_log = gTS;
};

TEST_F(ServerLogEntriesTest, EntriesKeepTheirLayoutAndEscapeThePeersName) {
    struct Case {
        char const* name;
        std::function<void(ServerConnection&)> write;
        std::string layout;
    };
    Case const cases[] = {
        {"header", [](ServerConnection& c) { c.LogHeader(ConnInfo::kLogImportant, "Receiving message"); },
         "SERVER: ## Receiving message\n\t\thdr={err= 0; uID=0x00000000; len=  0; msg=\""},
        {"header detail", [](ServerConnection& c) { c.LogHeader(ConnInfo::kLogDetail, "Detail"); },
         "server: ## Detail\n\t\thdr={err= 0;"},
    };
    for (Case const& k : cases) {
        m_reports.clear();
        ServerConnection conn(nullptr, reinterpret_cast<unsigned char const*>("\x0A" "peer\r\nhost"), 0x7F000001, 1,
                              0);
        k.write(conn);
        EXPECT_TRUE(m_reports.contains(k.layout)) << k.name << ": " << m_reports.last().text;
        EXPECT_TRUE(m_reports.contains("}\n\t\tconn @0x")) << k.name << ": " << m_reports.last().text;
        EXPECT_TRUE(m_reports.contains("cookie=0x00000000; \"peer\\r\\nhost\"\n"))
            << k.name << ": " << m_reports.last().text;
    }
}

}  // namespace ZB_FILE_LOCAL
