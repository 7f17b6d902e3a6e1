// The interval check and the copy job of the Float64 waveform fix-up, and
// the near-equality of two intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/measure/WaveformFixup.h"
#include "data/support/WaveformTestSupport.h"

namespace ZB_FILE_LOCAL {

// Checks the interval comparison by itself, then the fix-up routine that uses intervals of single
// waveforms and arrays. The flags choose the job: the rows set 0x1 for an array as first input,
// 0x2 for an array as second, and 0x4 when the intervals are to be checked; without 0x4 the calls
// here test the copy.
constexpr int32_t kDBL = 3;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using WaveformFixupTest = WaveformTest;

// No single absolute tolerance satisfies the rows: 1e-5 is too far from 0, while 0.5 is close
// enough at 1e6. Infinities match by sign, and NaN does not match even itself.
TEST(DTNearlyEqualTest, Cases) {
    struct Row {
        double x, y;
        bool equal;
    } const rows[] = {
        {0.001, 0.0010000000001, true}, {0.001, 0.0011, false}, {0.0, 1e-7, true},  {0.0, 1e-5, false},
        {kInf, kInf, true},             {kInf, -kInf, false},   {-kInf, -kInf, true}, {kInf, 1.0, false},
        {kNaN, kNaN, false},            {kNaN, 1.0, false},     {2.0, 2.0, true},    {1e6, 1e6 + 0.5, true},
        {1e6, 1e6 + 2, false},          {-1.0, 1.0, false},
    };
    for (Row const& r : rows)
        EXPECT_EQ(DTNearlyEqual(r.x, r.y), r.equal) << r.x << " " << r.y;
}

// An array of Float64 waveforms with the given intervals.
class Waves {
public:
    explicit Waves(std::initializer_list<double> dts) : m_waves(kDBL, true) {
        ObjectHolder const coll = m_waves.Waves();
        // An EXPECT and not an ASSERT, because a fatal gtest assertion cannot return from a
        // constructor.
        EXPECT_EQ(Waves_Allocate(coll.get(), kWDCollection, static_cast<int32_t>(dts.size()), 0), ZB_S_OK);
        int32_t i = 0;
        for (double dt : dts)
            WaveField(ArrayElement(m_waves.Ptr(), i++), kWaveDt).SetDBL(dt);
    }
    // Designates the whole array datum; Elt gives a single element.
    void* Var() const { return m_waves.Ptr().Data(); }
    ZBDataPtr Elt(int32_t i) const { return ArrayElement(m_waves.Ptr(), i); }

private:
    WaveDatum m_waves;
};

TEST_F(WaveformFixupTest, IntervalCheck) {
    WaveDatum const one(kDBL);
    one.Field(kWaveDt).SetDBL(1.0);
    // Against the single 1.0, third differs at its last element alone, so stopping early would
    // miss it. The 9.0 values in five lie beyond the 3 pairs shared with three.
    Waves const third({1.0, 1.0, 2.0}), three({1.0, 2.0, 3.0}), five({1.0, 2.0, 3.0, 9.0, 9.0}), empty({});
    struct Row {
        char const* what;
        void* first;
        void* second;
        int32_t flags;
        MgErr result;
    } const rows[] = {
        {"single against an array with a differing third", one.Ptr().Data(), third.Var(), 0x6, kDtMismatchErr},
        {"array against a single", third.Var(), one.Ptr().Data(), 0x5, kDtMismatchErr},
        {"3 against 5 compares 3 pairs", three.Var(), five.Var(), 0x7, mgNoErr},
        {"an empty input", empty.Var(), three.Var(), 0x7, mgNoErr},
        {"two singles", one.Ptr().Data(), one.Ptr().Data(), 0x4, mgNoErr},
    };
    for (Row const& r : rows)
        EXPECT_EQ(PrimitiveDDTFixup(r.first, r.second, nullptr, r.flags), r.result) << r.what;
}

TEST_F(WaveformFixupTest, CopyJob) {
    WaveDatum const one(kDBL);
    // The four source intervals differ from one another and from the output's 1, so a skipped or
    // misplaced copy shows.
    Waves const second({0.5, 0.25, 0.125, 2.0}), output({1, 1, 1, 1}), arrayFirst({7.0, 7.0});
    EXPECT_EQ(PrimitiveDDTFixup(one.Ptr().Data(), second.Var(), output.Var(), 0x2), mgNoErr);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(WaveField(output.Elt(i), kWaveDt).GetDBL(), WaveField(second.Elt(i), kWaveDt).GetDBL()) << i;
    // With two arrays as inputs the output must keep its 1.0; a copy from either input would leave
    // 7.0 or 0.5 in element 0.
    Waves const untouched({1, 1, 1, 1});
    EXPECT_EQ(PrimitiveDDTFixup(arrayFirst.Var(), second.Var(), untouched.Var(), 0x3), mgNoErr);
    EXPECT_EQ(WaveField(untouched.Elt(0), kWaveDt).GetDBL(), 1.0);
}

}  // namespace ZB_FILE_LOCAL
