// A name service that hangs: the server goes on serving, logs the peer's
// address, and refuses a peer whose name an access entry needs.
#include <chrono>

#include "server/base/BoundedLookup.h"
#include "support/SleepingLookUps.h"
#include "server/web/WebServerTestSupport.h"

namespace ZB_FILE_LOCAL {

// Reverse look-ups sleep until the test wakes them (10 s at most), then
// name every peer "peer.test"; forward ones answer as the tests' table.
class SleepingNameService : public SleepingLookUps {
public:
    SleepingNameService() { PlatformSetNameService(&kService); }
    ~SleepingNameService() {
        Drain();
        PlatformSetNameService(TestNameService::Service());
    }
    SleepingNameService(SleepingNameService const&) = delete;
    SleepingNameService& operator=(SleepingNameService const&) = delete;

private:
    static int32_t ByAddr(uint32_t, char* name, size_t size) {
        Sleep();
        std::snprintf(name, size, "peer.test");
        return 0;
    }
    static constexpr PlatformNameService kService = {TestNameService::ByName, ByAddr};
};

class WebSlowPeerNamesTest : public WebServerTest {
protected:
    void SetUp() override {
        WebServerTest::SetUp();
        WriteRoot("hello.txt", "hello");
        WebServerSetStatus(0);
        gWeb.settings.tcpAccessText = {"+*.test"};
        Start();
        gWeb.logDetails = 1;
        ASSERT_EQ(WebServerSetLogging(1), mgNoErr);
    }
};

TEST_F(WebSlowPeerNamesTest, ASleepingLookUpHoldsUpNoRequestAndAdmitsNoPeer) {
    SleepingNameService const names;
    wire::HttpReply const refused = Get("/hello.txt");
    // Served while the look-up sleeps: the loop went on dispatching.
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(SleepingNameService::Answered().load(), 0);
    ASSERT_TRUE(AllClosed());
    EXPECT_NE(Log().find("CONNECTION ACCEPTED; client=\"127.0.0.1\" (127.0.0.1)"), std::string::npos) << Log();

    SleepingNameService::Wake();
    ASSERT_TRUE(WaitFor([] { return RunningLookups() == 0; }, std::chrono::seconds(10)));
    EXPECT_EQ(Get("/hello.txt").status, 200);
    ASSERT_TRUE(AllClosed());
    EXPECT_NE(Log().find("CONNECTION ACCEPTED; client=\"peer.test\" (127.0.0.1)"), std::string::npos) << Log();
}

}  // namespace ZB_FILE_LOCAL
