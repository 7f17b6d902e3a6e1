// The kept field offsets of waveform descriptors: two waveform types used in
// turn each read and write their own fields, and every kept field is the
// one the cluster walk finds.
#include <gtest/gtest.h>

#include "data/core/FixedPoint128.h"
#include "data/core/TDParts.h"
#include "data/measure/MDTBuiltIn.h"
#include "data/measure/WaveformFieldCache.h"
#include "data/support/WaveformTestSupport.h"

namespace ZB_FILE_LOCAL {

// Interleaves writes and reads on waveforms of three flavors, so that offsets kept for one type
// would show up as wrong values or addresses in another. A cycle writes fields, compares the kept
// lookup with the plain one, then passes the same waveform through an access and write-back.
constexpr int32_t kI16 = 2, kDBL = 3, kEXT = 10;

using WaveformFieldCacheTest = WaveformTest;
using Fixed = tFixedPoint128<64, true>;

// Compares addresses and descriptor pointers, not values, so two fields that happen to hold equal
// data cannot pass for one another.
void ExpectSameFields(ZBDataPtr const& p) {
    TDR const layout = p.Type().IsMDT() ? LayoutOf(p.Type()) : p.Type();
    ASSERT_TRUE(layout.IsClust());
    // The bound runs one past the last field: with 4 fields, i goes from 0 to 4, and both lookups
    // must agree there too.
    for (int32_t i = 0; i < NumElts(layout) + 1; ++i) {
        SCOPED_TRACE(i);
        ZBDataPtr const walked = p.Elt(i), kept = CachedElt(p, i);
        EXPECT_EQ(kept.Data(), walked.Data());
        EXPECT_EQ(kept.Type().GetTDImpPtr().get(), walked.Type().GetTDImpPtr().get());
    }
}

TEST_F(WaveformFieldCacheTest, TwoTypesInTurnKeepTheirOwnFields) {
    WaveDatum const a(kDBL), b(kI16), c(kEXT);
    WaveDatum const* const waves[] = {&a, &b, &c};
    ObjectHolder const objs[] = {a.Wave(), b.Wave(), c.Wave()};
    // From the second round on, a type comes back after the two others were used in between.
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "round " << round << " type " << k);
            WaveDatum const& w = *waves[k];
            // Runs from 1 to 9 without repeating (round 1, type 2 gives 6), so a value left from
            // an earlier round cannot match.
            int32_t const id = round * 3 + k + 1;
            ASSERT_EQ(Wave_AllocateSamples(objs[k].get(), id), ZB_S_OK);
            w.Field(kWaveT0).SetTimestamp(Fixed(id, 7));
            w.Field(kWaveDt).SetDBL(id * 0.25);
            SetWaveError(w.Ptr(), -id);
            ExpectSameFields(w.Ptr());
            ExpectSameFields(w.Field(kWaveError));

            WDBuffer_v2 buf{};
            ASSERT_EQ(Wave_AccessSamples_v2(objs[k].get(), 1, &buf), ZB_S_OK);
            EXPECT_EQ(buf.t0.seconds, id);
            EXPECT_EQ(buf.t0.fraction, 7u);
            EXPECT_EQ(buf.dt, id * 0.25);
            EXPECT_EQ(buf.error, -id);
            EXPECT_EQ(buf.rows, id);
            // The buffer points at the waveform's own samples, not at a copy.
            EXPECT_EQ(buf.data, w.Field(kWaveY).ArrayEltPtr().Data());
            buf.dt = id * 0.5;
            buf.error = id;
            ASSERT_EQ(Wave_UnaccessSamples_v2(objs[k].get(), &buf), ZB_S_OK);
            EXPECT_EQ(w.Field(kWaveDt).GetDBL(), id * 0.5);
            EXPECT_EQ(WaveErrorCode(w.Ptr()), id);
            // The code is now positive, so the status set by the earlier negative code must be
            // cleared.
            EXPECT_EQ(*w.Ptr().Elt(kWaveError).Elt(kErrorStatus).Data(), 0);
        }
    }
}

}  // namespace ZB_FILE_LOCAL
