// The web server's listener past failed accepts: the peer behind an accept
// that failed and the next one are served.
#include <cerrno>

#include "server/web/WebServerTestSupport.h"
#include "support/AcceptFaults.h"

namespace ZB_FILE_LOCAL {

TEST_F(WebServerTest, AFailedAcceptLeavesTheListenerServing) {
    WriteRoot("a.txt", "served");
    for (int const sysErr : {EMFILE, ENFILE, ECONNABORTED}) {
        SCOPED_TRACE(sysErr);
        accept_faults::FailedAccepts failing(1, sysErr);
        EXPECT_EQ(Get("/a.txt").body, "served");
        EXPECT_EQ(failing.Left(), 0);
        EXPECT_EQ(Get("/a.txt").body, "served");
        EXPECT_NE(gWeb.listener, 0u);
    }
}

}  // namespace ZB_FILE_LOCAL
