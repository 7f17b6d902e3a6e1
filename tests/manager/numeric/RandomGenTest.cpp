// CRandom: the default state, seeding, and the stepping of its two cursors.
#include <gtest/gtest.h>

#include <vector>

#include "manager/numeric/RandomGen.h"

namespace ZB_FILE_LOCAL {

// Steps r through the reference, so a second call on the same generator continues the sequence
// instead of repeating it.
std::vector<uint32_t> Draw(CRandom& r, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(r.Next());
    return out;
}

// Reads the words without stepping the generator. The cursor positions are not part of the result,
// so equal vectors do not imply equal cursors.
std::vector<uint32_t> StateOf(CRandom const& r) {
    std::vector<uint32_t> out;
    for (int i = 0; i < CRandom::kStateWords; ++i)
        out.push_back(r.Word(i));
    return out;
}

TEST(CRandomTest, TheDefaultStateIsTheTableAndItsFirstStepAddsW12ToW32) {
    CRandom r;
    EXPECT_EQ(StateOf(r), std::vector<uint32_t>(CRandom::sm_State, CRandom::sm_State + CRandom::kStateWords));
    EXPECT_EQ(r.FrontIndex(), 12);
    EXPECT_EQ(r.RearIndex(), 32);
    // Taken before Next, which overwrites W32 with the sum; the unsigned addition wraps modulo
    // 2^32.
    uint32_t sum = CRandom::sm_State[32] + CRandom::sm_State[12];
    EXPECT_EQ(r.Next(), sum);
    EXPECT_EQ(r.Word(32), sum);
    EXPECT_EQ(r.FrontIndex(), 11);
    EXPECT_EQ(r.RearIndex(), 31);
}

TEST(CRandomTest, TheCursorsWrapAndStayTwentyApart) {
    CRandom r;
    for (int step = 0; step < 200; ++step) {
        int rear = r.RearIndex(), front = r.FrontIndex();
        // Adding 33 keeps the dividend positive while the front has wrapped and the rear has not:
        // after 13 steps rear is 19 and front is 32, and 19 - 32 + 33 is 20.
        EXPECT_EQ((rear - front + 33) % 33, 20);
        uint32_t expected = r.Word(rear) + r.Word(front);
        EXPECT_EQ(r.Next(), expected);
        EXPECT_EQ(r.Word(rear), expected);
        EXPECT_EQ(r.RearIndex(), rear == 0 ? 32 : rear - 1);
        EXPECT_EQ(r.FrontIndex(), front == 0 ? 32 : front - 1);
    }
}

TEST(CRandomTest, ARearCursorAtW0WrapsWhileTheFrontMovesBack) {
    CRandom r;
    while (r.RearIndex() != 0)
        r.Next();
    // The rear takes 32 steps from 32 down to 0. Over the same steps the front goes from 12 to 0,
    // wraps to 32 and ends at 13.
    EXPECT_EQ(r.FrontIndex(), 13);
    uint32_t w0 = r.Word(0), w13 = r.Word(13);
    r.Next();
    EXPECT_EQ(r.Word(0), w0 + w13);
    EXPECT_EQ(r.RearIndex(), 32);
    EXPECT_EQ(r.FrontIndex(), 12);
}

TEST(CRandomTest, TheSameSeedGivesTheSameDraws) {
    CRandom a(12345), b(12345), c(12346);
    EXPECT_EQ(a.Seed(), 12345u);
    EXPECT_EQ(StateOf(a), StateOf(b));
    EXPECT_EQ(a.FrontIndex(), b.FrontIndex());
    EXPECT_EQ(a.RearIndex(), b.RearIndex());
    std::vector<uint32_t> drawn = Draw(a, 100);
    EXPECT_EQ(drawn, Draw(b, 100));
    EXPECT_NE(drawn, Draw(c, 100));
}

TEST(CRandomTest, SeedingFillsThenWarmsUp) {
    CRandom r(7);
    // The warm-up leaves the cursors where its steps end.
    int steps = CRandom::kWarmUpSteps % 33;
    EXPECT_EQ(r.RearIndex(), (32 - steps + 33) % 33);
    // Replaying the fill and the warm-up by hand gives the same state.
    std::vector<uint32_t> w(33);
    w[0] = 7;
    for (int i = 1; i < 33; ++i)
        w[i] = w[i - 1] * CRandom::kSeedMultiplier + CRandom::kSeedAddend;
    int front = 12, rear = 32;
    for (int i = 0; i < CRandom::kWarmUpSteps; ++i) {
        // The sum is stored at the old rear position before either cursor moves; moving first
        // would begin with words 31 and 11 instead of 32 and 12.
        w[static_cast<std::size_t>(rear)] += w[static_cast<std::size_t>(front)];
        rear = rear == 0 ? 32 : rear - 1;
        front = front == 0 ? 32 : front - 1;
    }
    EXPECT_EQ(StateOf(r), w);
    EXPECT_EQ(r.FrontIndex(), front);
}

TEST(CRandomTest, ACopyDrawsTheSameAsItsOriginal) {
    CRandom a(99);
    a.Next();
    // Both copies are taken one step into the sequence and before a draws again, so state shared
    // with a would make their later draws differ.
    CRandom b(a);
    CRandom c;
    c = a;
    std::vector<uint32_t> drawn = Draw(a, 50);
    EXPECT_EQ(Draw(b, 50), drawn);
    EXPECT_EQ(Draw(c, 50), drawn);
}

}  // namespace ZB_FILE_LOCAL
