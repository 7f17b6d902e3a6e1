// The codes of missing libraries: the tag library "qltagzb" in any case and
// with any extension, every other library 1078; the start-up report's
// switch.
#include <gtest/gtest.h>

#include <string>

#include "context/support/ContextTestSupport.h"
#include "manager/config/CfgToken.h"
#include "platform/PlatformRtLog.h"
#include "server/remote/hostservices/RTDependencyReports.h"

namespace ZB_FILE_LOCAL {

struct Case {
    char const* file;
    int32_t code;
};

constexpr Case kCases[] = {
    {"qltagzb.so", kRTMissingTagLibraryCode},  {"QLTAGZB.DLL", kRTMissingTagLibraryCode},
    {"QlTagZb", kRTMissingTagLibraryCode},     {"qltagzb.1.so", kRTMissingLibraryCode},
    {"qltagzbx.so", kRTMissingLibraryCode},    {"libqltagzb.so", kRTMissingLibraryCode},
    {"", kRTMissingLibraryCode},               {"visa.so", kRTMissingLibraryCode},
};

TEST(RTDependencyReportsTest, TheTagLibraryIsKnownByItsNameWithoutExtension) {
    for (Case const& c : kCases) {
        std::string p(1, char(std::string(c.file).size()));
        p += c.file;
        EXPECT_EQ(RTMissingLibraryCode(reinterpret_cast<unsigned char const*>(p.data())), c.code) << c.file;
    }
}

uint32_t NewEntries() {
    static uint32_t s_position = 0;
    RtLogList* const list = RtLog_listCopy(&s_position);
    uint32_t const n = list ? RtLog_listMessageCount(list) : 0;
    RtLog_listDelete(list);
    return n;
}

using RTStartupDependencyReportTest = ContextTest;

// Without the switch of token 243 (the token names no key until the
// application's resources are read) the start-up reports nothing.
TEST_F(RTStartupDependencyReportTest, NothingIsReportedWithoutTheSwitch) {
    NewEntries();
    ConstPStr const key = CfgToken(kRTReportDependenciesToken);
    ASSERT_TRUE(!key || !key[0]);
    EXPECT_EQ(ReportStartupMissingDependencies(), mgNoErr);
    EXPECT_EQ(NewEntries(), 0u);
}

}  // namespace ZB_FILE_LOCAL
