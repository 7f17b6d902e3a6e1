// The debug print of a proxy caller's asynchronous reference: every pointer
// in the width of a pointer of the build, null or not.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "server/vis/refs/ProxyCallerAsyncRef.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

void NoCompletion(ProxyCallerAsyncRef*, void*) {}

TEST(ProxyCallerAsyncRefPrintTest, EveryPointerHasThePointerWidth) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    std::string const hex = "0x[0-9a-f]{" + std::to_string(2 * sizeof(void*)) + "}";
    std::regex const line("cbak=" + hex + "; vRef=0x00000042\n\t\tpTab=" + hex + "; virg=" + hex + "; stag=0");
    for (bool const null : {true, false}) {
        ProxyCallerAsyncRef ref(nullptr, 0x42);
        if (!null) {
            ref.cbak = NoCompletion;
            ref.pTab = reinterpret_cast<ParamTable*>(uintptr_t{0x1230});
            ref.virg.assign(4, 0);
        }
        CapturedReports reports;
        ref.DBPrint("print");
        EXPECT_TRUE(std::regex_search(reports.last().text, line)) << reports.last().text;
    }
}

}  // namespace ZB_FILE_LOCAL
