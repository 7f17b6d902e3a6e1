// Handlers that need their protocol: without a live one each reports it,
// sends nothing and stops the read.
#include <gtest/gtest.h>

#include "server/remote/commands/RTCommandHandlers.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

struct Handler {
    char const* name;
    RTCommandHandler run;
};

constexpr Handler kNeedProtocol[] = {
    {"FinishDownLoadZBSB", FinishDownLoadZBSB},
    {"TransferFile", TransferFile},
    {"ConfirmPassword", ConfirmPassword},
    {"UserUpdateDCODisplay", UserUpdateDCODisplay},
};

TEST(RTCommandHandlersTest, WithoutTheirProtocolHandlersReportItAndStop) {
    unsigned char header[100] = {};
    unsigned char tail[8] = {};
    RTCommandArgs args;
    args.header = header;
    args.tail = tail;
    args.tailSize = sizeof tail;
    for (Handler const& h : kNeedProtocol) {
        CapturedReports reports;
        EXPECT_EQ(h.run(nullptr, args), 0) << h.name;
        EXPECT_TRUE(reports.contains("Protocol Object is disposed!!!")) << h.name;
    }
}

}  // namespace ZB_FILE_LOCAL
