// Configuration keys named by token: the application resource file's name,
// "token<n>" for a token it does not name, and no key at all without it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "manager/config/CfgToken.h"

namespace ZB_FILE_LOCAL {

std::string Text(ConstPStr p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

int32_t NamesOnlyToken7(int32_t token, PStr key) {
    if (token != 7)
        return 1;
    static char const kName[] = "Seven";
    key[0] = sizeof kName - 1;
    std::memcpy(key + 1, kName, sizeof kName - 1);
    return 0;
}

class CfgTokenTest : public testing::Test {
protected:
    void TearDown() override { SetCfgTokenKeyProc(nullptr); }
};

TEST_F(CfgTokenTest, WithoutTheApplicationFileNoTokenNamesAKey) {
    EXPECT_EQ(Text(CfgToken(139)), "");
    EXPECT_EQ(Text(CfgToken(0)), "");
}

TEST_F(CfgTokenTest, TheFileNamesItsTokensAndTheOthersAreNumbered) {
    SetCfgTokenKeyProc(NamesOnlyToken7);
    EXPECT_EQ(Text(CfgToken(7)), "Seven");
    EXPECT_EQ(Text(CfgToken(139)), "token139");
    EXPECT_EQ(Text(CfgToken(-2)), "token-2");
    EXPECT_EQ(Text(CfgToken(7)), "Seven");
}

TEST_F(CfgTokenTest, EachThreadHasItsOwnKey) {
    SetCfgTokenKeyProc(NamesOnlyToken7);
    ConstPStr const mine = CfgToken(140);
    std::string other;
    std::thread([&] { other = Text(CfgToken(7)); }).join();
    EXPECT_EQ(other, "Seven");
    EXPECT_EQ(Text(mine), "token140");
}

}  // namespace ZB_FILE_LOCAL
