// Descriptors to long strings and back, in standard form, and long strings
// that hold no whole descriptor.
#include "data/flatten/LongTypeStrings.h"

#include <gtest/gtest.h>

#include "data/core/TDStandardize.h"
#include "data/mutation/TypeMutation.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/report/NativeBytes.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Converts descriptors to long type strings and back, where a long string is a handle with a
// native 32-bit byte count followed by the flat descriptor. LongString builds such a handle with a
// count that need not fit the bytes, which the refusal cases depend on. One test checks the round
// trip, one the error codes for unusable input, and one that both directions pass through the
// installed standardize core.
UHandle LongString(Bytes const& td, int32_t count) {
    UHandle h = DSNewHClr(static_cast<uint32_t>(4 + td.size()));
    zb::StoreNative<int32_t>(*h, count);
    MoveBlock(td.data(), *h + 4, static_cast<uint32_t>(td.size()));
    return h;
}

class LongTypeStringsTest : public testing::Test {
protected:
    DataServicesScope m_services;
};

TEST_F(LongTypeStringsTest, RoundTripGivesAnEqualDescriptor) {
    Bytes const types[] = {
        I32(),
        Named(Cluster({Named(String(), "name"), Array({-1, 3}, Bool()), Named(I32(), "n")}), "c"),
        Function({String(), I32()}),
        Refnum(18, I32()),
    };
    for (Bytes const& t : types) {
        TDR const td = TD(t);
        // The handle starts with no bytes, so the conversion itself has to grow it to the count
        // plus the descriptor.
        UHandle h = DSNewHClr(0);
        ASSERT_EQ(TDRToTypeString(td, h), mgNoErr);
        ASSERT_EQ(DSGetHandleSize(h), static_cast<int32_t>(4 + t.size()));
        EXPECT_EQ(zb::LoadNative<int32_t>(*h), static_cast<int32_t>(t.size())) << "a count in bytes";
        EXPECT_EQ(Bytes(*h + 4, *h + 4 + t.size()), t);
        TDR back;
        EXPECT_EQ(TDRFromTypeString(h, &back, 0, kFlatTDCurrentVersion), mgNoErr);
        EXPECT_EQ(back.CmpTD(td, 0), 0);
        EXPECT_EQ(back, td) << "the same interned descriptor";
        DSDisposeHandle(h);
    }
}

TEST_F(LongTypeStringsTest, MalformedLongStrings) {
    Bytes const cluster = Cluster({I32(), String()});
    Bytes truncated = cluster;
    // Count and handle agree after this cut, but the cluster's own size word still gives the full
    // length, so a check of the count alone would let it through.
    truncated.resize(cluster.size() - 2);
    struct Case {
        char const* what;
        Bytes td;
        int32_t count;
        MgErr err;
    } const cases[] = {
        {"empty", {}, 0, mCorruptErr},
        {"count past the handle", cluster, static_cast<int32_t>(cluster.size() + 1), mCorruptErr},
        {"negative count", cluster, -4, mCorruptErr},
        {"size word past the count", truncated, static_cast<int32_t>(truncated.size()), mCorruptErr},
        {"shorter than a header", Bytes{0, 4}, 2, mCorruptErr},
        {"no descriptor results", Desc(0xEE), 4, mFullErr},
    };
    for (Case const& c : cases) {
        UHandle h = LongString(c.td, c.count);
        // The output starts as Int32 so that a refused conversion which still wrote to it would
        // show.
        TDR out = TD(I32());
        EXPECT_EQ(TDRFromTypeString(h, &out, 0, kFlatTDCurrentVersion), c.err) << c.what;
        EXPECT_EQ(FlatOf(out), I32()) << c.what << ": out untouched";
        DSDisposeHandle(h);
    }
    TDR out;
    EXPECT_EQ(TDRFromTypeString(nullptr, &out, 0, 0), mCorruptErr);
    EXPECT_EQ(TDRToTypeString(TD(I32()), nullptr), mgArgErr);
    UHandle h = DSNewHClr(0);
    EXPECT_EQ(TDRToTypeString(TDR(), h), mFullErr);
    DSDisposeHandle(h);
}

TEST_F(LongTypeStringsTest, TheStandardFormIsAskedForInBothDirections) {
    // The core below is a lambda without captures, so it can reach only static locals. They keep
    // their values between runs, hence the reset.
    static int32_t s_directions[2];
    static uint32_t s_versions[2];
    s_directions[0] = s_directions[1] = 0;
    s_versions[0] = s_versions[1] = 0;
    InstallTypeMutationServices();
    SetTDStandardizeCore([](unsigned char* td, uint32_t, int32_t direction, uint32_t version) -> MgErr {
        s_directions[direction ? 1 : 0]++;
        s_versions[direction ? 1 : 0] = version;
        td[3] = direction ? 0x03 : 0x02;  // Int32 written, read back as Int16
        return mgNoErr;
    });
    UHandle h = DSNewHClr(0);
    // Int8 goes in, so neither 0x03 nor 0x02 can appear unless the core put it there.
    EXPECT_EQ(TDRToTypeString(TD(Desc(0x01)), h), mgNoErr);
    // Byte 7 is the four count bytes plus offset 3 in the descriptor, the low byte of its type
    // code.
    EXPECT_EQ((*h)[7], 0x03);
    TDR back;
    EXPECT_EQ(TDRFromTypeString(h, &back, 0, 0x07008000), mgNoErr);
    EXPECT_EQ(back.GetTypeCode(), 0x02);
    EXPECT_EQ((*h)[7], 0x03) << "the handle itself is not rewritten";
    // The core stays installed beyond this test unless removed. Only EXPECT checks come before
    // this line, so a failure cannot skip it.
    SetTDStandardizeCore(nullptr);
    DSDisposeHandle(h);
    EXPECT_EQ(s_directions[0], 1);
    EXPECT_EQ(s_directions[1], 1);
    // Reading hands the caller's version to the core, while writing takes no version and asks with
    // the fixed one below.
    EXPECT_EQ(s_versions[0], 0x07008000u);
    EXPECT_EQ(s_versions[1], 0x08208002u);
}

}  // namespace ZB_FILE_LOCAL
