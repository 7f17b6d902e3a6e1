#include "manager/text/SupportRoutines.h"

#include <gtest/gtest.h>

#include "support/SlotExpectations.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "manager/app/GenCallbackSlots.h"
#include "manager/numeric/NumConvert.h"
#include "manager/text/StringLStr.h"
#include "manager/text/StringSupport.h"
#include "platform/ScopedEnv.h"
#include "support/MemoryTestSupport.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

std::string TextOf(ConstPStr p) { return std::string(reinterpret_cast<char const*>(p + 1), p[0]); }

class RandomGenTest : public ::testing::Test {
protected:
    void TearDown() override { UninitRandomGen(); }
};

TEST_F(RandomGenTest, FirstDrawAfterSeedingFromOne) {
    ASSERT_EQ(SeedRandomGenFrom(1), mgNoErr);
    // s1 = 1, s2 = 8191, s3 = (8191 * 8191) & 0x3FFF = 1.
    double const expected = std::fmod(171.0 / 30269 + (172 * 8191 % 30307) / 30307.0 + 170.0 / 30323, 1.0);
    double r;
    RandomGen(&r);
    EXPECT_NEAR(r, expected, 1e-15);
}

TEST_F(RandomGenTest, SeedsRepeatAndZeroTimerUsesTheFixedSeed) {
    auto draws = [](uint32_t ms) {
        EXPECT_EQ(SeedRandomGenFrom(ms), mgNoErr);
        std::vector<double> out(5);
        for (double& d : out)
            RandomGen(&d);
        return out;
    };
    EXPECT_EQ(draws(77), draws(77));
    EXPECT_EQ(draws(0x4000 + 77), draws(77));
    EXPECT_EQ(draws(0), draws(1234));
    EXPECT_NE(draws(1), draws(2));
}

TEST_F(RandomGenTest, DrawsLieInTheUnitInterval) {
    ASSERT_EQ(SeedRandomGen(), mgNoErr);
    double sum = 0;
    int const n = 100000;
    for (int i = 0; i < n; ++i) {
        double r = -1;
        RandomGen(&r);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
    }
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    RandomGen(nullptr);
}

TEST_F(RandomGenTest, ConcurrentDrawsStayInRange) {
    ASSERT_EQ(SeedRandomGenFrom(99), mgNoErr);
    std::vector<int> bad(4, 0);
    RunOnThreads(4, [&bad](int t) {
        for (int i = 0; i < 2000; ++i) {
            double r;
            RandomGen(&r);
            bad[size_t(t)] += !(r >= 0 && r < 1);
        }
    });
    EXPECT_EQ(bad, std::vector<int>(4, 0));
}

TEST(SupportTest, GetUserNameFromUserThenLogname) {
    unsigned char name[256];
    {
        ScopedEnv user("USER", "alice");
        ScopedEnv logname("LOGNAME", "bob");
        GetUserName(name);
        EXPECT_EQ(TextOf(name), "alice");
    }
    {
        std::string const longName(300, 'n');
        ScopedEnv user("USER", nullptr);
        ScopedEnv logname("LOGNAME", longName.c_str());
        GetUserName(name);
        EXPECT_EQ(TextOf(name), std::string(255, 'n'));
    }
    {
        ScopedEnv user("USER", nullptr);
        ScopedEnv logname("LOGNAME", nullptr);
        GetUserName(name);
        EXPECT_EQ(name[0], 0);
    }
}

TEST(SupportTest, VersionToText) {
    struct Case {
        uint32_t version;
        char const* text;
    } const cases[] = {
        {0x08208002, "8.2"},     {0x08216005, "8.2.1b5"}, {0x10004123, "10.0a123"}, {0x08210000, "8.2.1?"},
        {0x08202010, "8.2d10"},  {0x08208123, "8.2"},     {0x99996999, "99.9.9b999"}, {0x0120A000, "1.2?"},
    };
    for (auto const& c : cases) {
        unsigned char out[256];
        VersionToText(c.version, out);
        EXPECT_EQ(TextOf(out), c.text) << std::hex << c.version;
    }
}

TEST(SupportTest, IntegerHelpers) {
    EXPECT_EQ(Abs(-5), 5);
    EXPECT_EQ(Abs(7), 7);
    EXPECT_EQ(Abs(INT_MIN), INT_MIN);
    EXPECT_EQ(Min(-3, 2), -3);
    EXPECT_EQ(Max(-3, 2), 2);
    struct Case {
        int32_t a, b, mod;
    } const cases[] = {
        {-7, 3, 2}, {7, -3, 1}, {7, 3, 1}, {-6, 3, 0}, {INT_MIN, -1, 0}, {5, -1, 0},
        {5, 0, 0},  {INT_MIN, INT_MIN, 0}, {-1, INT_MIN, INT_MAX}, {INT_MIN, 7, 5},
    };
    for (auto const& c : cases)
        EXPECT_EQ(PositiveMod(c.a, c.b), c.mod) << c.a << " mod " << c.b;
}

TEST(SupportTest, SortingCallbacks) {
    int32_t const small = INT_MIN;
    int32_t const one = 1;
    EXPECT_LT(CompareInt32s(&small, &one), 0);
    EXPECT_GT(CompareInt32s(&one, &small), 0);
    EXPECT_EQ(CompareInt32s(&one, &one), 0);
    int16_t const a = -32768;
    int16_t const b = 32767;
    EXPECT_EQ(CompareInt16s(&a, &b), -65535);
}

TEST(SupportTest, FlattenWhitespace) {
    struct Case {
        char const* in;
        char const* out;
    } const cases[] = {
        {"a\tb\nc\rd", "a b c d"}, {"x\r\ny", "x y"}, {"x\n\ry", "x  y"}, {"\r\n\r\n", "  "}, {"", ""}, {"\r", " "},
    };
    for (auto const& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.in);
        FlattenWhitespaceCStr(buffer);
        EXPECT_STREQ(buffer, c.out);
        unsigned char p[256];
        CToPStr(c.in, p);
        FlattenWhitespacePStr(p);
        EXPECT_EQ(TextOf(p), c.out);
    }
}

class SupportMemoryTest : public MemoryTest {};

TEST_F(SupportMemoryTest, CompareStringLocaleAwareOnlyOrdersEmptyStrings) {
    LStrHandle text = nullptr;
    LStrHandle other = nullptr;
    ASSERT_EQ(LStrFromPtr(&text, 3, "abc"), mgNoErr);
    ASSERT_EQ(LStrFromPtr(&other, 3, "abd"), mgNoErr);
    LStrHandle none = nullptr;
    int32_t error = 0;
    EXPECT_EQ(CompareStringLocaleAware(&none, &text, &error), -1);
    EXPECT_EQ(CompareStringLocaleAware(&text, &none, &error), 1);
    EXPECT_EQ(CompareStringLocaleAware(&none, nullptr, &error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(CompareStringLocaleAware(&text, &other, &error), 0);
    EXPECT_EQ(error, mgNotSupported);
    error = 7;
    EXPECT_EQ(CompareStringLocaleAware(&none, &text, &error), 0);
    EXPECT_EQ(error, 7);
    EXPECT_EQ(ConvertSystemStringToUTF8(text, &other), mgNotSupported);
    EXPECT_EQ(ConvertUTF8StringToSystem(text, &other), mgNotSupported);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    DSDisposeHandle(reinterpret_cast<UHandle>(other));
}

TEST(SupportTest, FlushCodeRangeAcceptsAnyRange) {
    unsigned char code[64] = {};
    FlushCodeRange(code, sizeof code);
    FlushCodeRange(code, 0);
    FlushCodeRange(nullptr, 16);
}

TEST(SupportTest, CallbackSlotsOfStringSupport) {
    ExpectSlotRows({
        ZB_EXPECTED_SLOT(532, ConvertNum),
        ZB_EXPECTED_SLOT(592, RTToUpper),
        ZB_EXPECTED_SLOT(593, RTToLower),
        ZB_EXPECTED_SLOT(594, TextToUpper),
        ZB_EXPECTED_SLOT(595, TextToLower),
        ZB_EXPECTED_SLOT(625, RandomGen),
        ZB_EXPECTED_SLOT(827, ConvertSystemStringToUTF8),
        ZB_EXPECTED_SLOT(828, ConvertUTF8StringToSystem),
    });
}

}  // namespace ZB_FILE_LOCAL
