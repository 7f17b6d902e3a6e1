// The codes of missing libraries: the tag library "qltagzb" in any case and
// with any extension, every other library 1078.
#include <gtest/gtest.h>

#include <string>

#include "server/remote/hostservices/RTDependencyReports.h"

namespace {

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

}  // namespace
