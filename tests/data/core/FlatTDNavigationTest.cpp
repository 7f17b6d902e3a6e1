// Reading and patching flat descriptors in place, and the refusal of
// descriptors that cannot be walked.
#include <gtest/gtest.h>

#include <vector>

#include "data/core/FlatTDNavigation.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/measure/TDMeasureFlavor.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class FlatTDNavigationTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
};

int32_t OffsetIn(Bytes& b, uint8_t const* p) {
    return p ? static_cast<int32_t>(p - b.data()) : -1;
}

TEST_F(FlatTDNavigationTest, EdgeCases) {
    Bytes cluster = Cluster({I32(), Num(0x0A), String()});
    EXPECT_EQ(OffsetIn(cluster, NthTDPtr(cluster.data(), 0)), 6);
    EXPECT_EQ(OffsetIn(cluster, NthTDPtr(cluster.data(), 2)), 14);
    EXPECT_EQ(OffsetIn(cluster, NthTDPtr(cluster.data(), 3)), static_cast<int32_t>(cluster.size()));
    Bytes fn = Function({I32(), Bool()});
    EXPECT_EQ(OffsetIn(fn, NthTDPtr(fn.data(), 1)), 12 + 4);
    EXPECT_EQ(NthClusterEltOffset(It(cluster), 0, 2), 14);
    {
        CapturedReports reports;
        EXPECT_EQ(NthTDPtr(cluster.data(), 4), nullptr);
        EXPECT_EQ(reports.last().text, "index out of range");
        EXPECT_EQ(reports.last().level, kDAbort);
        EXPECT_EQ(reports.last().file, "data/datatype");
    }

    Bytes named = Named(I32(), "abc");
    EXPECT_EQ(OffsetIn(named, FlatTDNamePtr(It(named), 0)), 4);
    Bytes unnamed = I32();
    EXPECT_EQ(FlatTDNamePtr(It(unnamed), 0), nullptr);

    Bytes room = I32();
    room.resize(16, 0xEE);
    TDIter it = It(room);
    SetFlatTDName(&it, P("\002ab"));
    EXPECT_EQ(FlatTDSize(It(room)), 8u);
    EXPECT_EQ(room[2] & kFlatFlagName, kFlatFlagName);
    EXPECT_EQ(room[7], 0);
    {
        CapturedReports reports;
        SetFlatTDName(&it, P("\000"));
        EXPECT_EQ(FlatTDSize(It(room)), 4u);
        EXPECT_EQ(room[2] & kFlatFlagName, 0);
        EXPECT_EQ(reports.last().level, kDWarnInternal);
    }

    Bytes three = Named(I32(), "abc");
    EXPECT_EQ(SetPadBytesToNULL(It(three), 0), 0);
    Bytes padded = Cluster({Named(I32(), "ab")});
    padded.back() = 0x55;
    EXPECT_EQ(SetPadBytesToNULL(It(padded), 0), 1);
    EXPECT_EQ(padded.back(), 0);
    EXPECT_EQ(SetPadBytesToNULL(It(padded), 0), 0);
    {
        Bytes wrong = Named(I32(), "ab");
        wrong.push_back(0);
        wrong.push_back(0);
        PutU16(wrong, 0, static_cast<uint32_t>(wrong.size()));
        CapturedReports reports;
        EXPECT_EQ(SetPadBytesToNULL(It(wrong), 0), 0);
        EXPECT_EQ(reports.last().text, "SetPadBytesToNULL: tdSize = 10, strStart = 4, strSize = 3");
    }
    {
        // An empty name at an odd offset ends the descriptor: there is no pad
        // byte, and nothing past the end is read or written.
        Bytes odd = {0x00, 0x0C, 0xEB, 0x54, 0x00, 0x0D, 0x00, 0x05, 0x00, 0x06, 0x4C, 0x00};
        std::vector<uint8_t> exact(odd.begin(), odd.end());
        EXPECT_EQ(SetPadBytesToNULL(TDIter(exact.data(), static_cast<uint32_t>(exact.size())), 0), 0);
    }

    struct Defined {
        char const* what;
        Bytes flat;
        int32_t result;
    } defined[] = {
        {"empty cluster", Cluster({}), 0},
        {"cluster of an empty cluster", Cluster({Cluster({})}), 0},
        {"array of Int32", Array({-1}, I32()), 1},
        {"void", Num(0x00), 0},
        {"data log of Int32", Refnum(1, I32()), 1},
        {"typedef of a string", Typedef(String(), 0, "t.ctl"), 1},
    };
    for (Defined& d : defined)
        EXPECT_EQ(DefinedType(It(d.flat)), d.result) << d.what;

    Bytes plain = Cluster({I32()});
    EXPECT_EQ(GetMDTFlavor(It(plain)), 0);
    Bytes stamp = MeasureData(kTimestampFlavor, Cluster({I32(), I32(), I32(), I32()}));
    EXPECT_TRUE(IsTimestampFlatTD(It(stamp)));
    EXPECT_FALSE(IsWaveformFlatTD(It(stamp)));
    EXPECT_EQ(OffsetIn(stamp, SkipMeasureDataWrapper(It(stamp)).Ptr()), 6);
}

struct Visit {
    std::vector<uint8_t> codes;
    size_t stopAfter = 100;
};

int32_t Record(TDIter pos, int32_t, int32_t, void* context, uint32_t) {
    auto* v = static_cast<Visit*>(context);
    v->codes.push_back(FlatTDCode(pos));
    return v->codes.size() >= v->stopAfter ? 0 : 1;
}

TEST_F(FlatTDNavigationTest, WalksInPreOrderUntilTheVisitorStops) {
    Bytes td = Cluster({I32(), Cluster({Bool(), Array({-1}, Num(0x0A))}), String()});
    Visit all;
    EXPECT_EQ(WalkFlatTD(It(td), Record, 7, &all, 0), 1);
    EXPECT_EQ(all.codes, (std::vector<uint8_t>{0x50, 0x03, 0x50, 0x21, 0x40, 0x0A, 0x30}));
    Visit some;
    some.stopAfter = 4;
    EXPECT_EQ(WalkFlatTD(It(td), Record, 7, &some, 0), 0);
    EXPECT_EQ(some.codes, (std::vector<uint8_t>{0x50, 0x03, 0x50, 0x21}));
}

TEST_F(FlatTDNavigationTest, OldStringLayoutsAndObjectReferences) {
    struct Case {
        char const* what;
        Bytes flat;
        int32_t result;
    } cases[] = {
        {"old string", Desc(0x30), 1},
        {"string", String(), 0},
        {"old named string", Named(Desc(0x30), "abc"), 1},
        {"named string", Named(String(), "abcdef"), 0},
        {"cluster with an old string", Cluster({String(), Desc(0x30)}), 1},
        {"Int32", I32(), 0},
    };
    for (Case& c : cases)
        EXPECT_EQ(HasOldStringLayout(It(c.flat)), c.result) << c.what;

    Bytes strict = Refnum(8, Cat({U16(1), U16(3), I32(), U32(1), {0x01, 'C'}}));
    EXPECT_TRUE(IsStrictZBObjRefnumFlat(It(strict)));
    EXPECT_TRUE(HasZBObjClassNameFlat(It(strict)));
    EXPECT_EQ(OffsetIn(strict, ZBObjStrictType(It(strict)).Ptr()), 10);
    EXPECT_EQ(OffsetIn(strict, ZBObjClassName(It(strict)).Ptr()), 14);
    EXPECT_EQ(OffsetIn(strict, ZBObjRefnumPartEnd(It(strict)).Ptr()), 20);
    Bytes loose = Refnum(8, Cat({U16(1), U16(0)}));
    CapturedReports reports;
    EXPECT_EQ(FlatTDCode(ZBObjStrictType(It(loose))), 0x00);
    EXPECT_EQ(reports.last().text, "Cannot call ZBObjStrictType on a non-strict refnum");
    EXPECT_TRUE(ZBObjClassName(It(loose)).IsNull());
    EXPECT_EQ(reports.last().text, "Cannot call ZBObjClassName on a non-external refnum");
}

// Nesting of clusters around an Int32, each level inside a typedef when wrapped.
Bytes Nested(uint32_t levels, bool wrapped) {
    Bytes td = I32();
    for (uint32_t i = 0; i < levels; ++i)
        td = wrapped ? Typedef(td, 0, "") : Cluster({td});
    return td;
}

TEST_F(FlatTDNavigationTest, TheEntryPointRefusesWhatCannotBeWalked) {
    struct Case {
        char const* what;
        Bytes flat;
    } refused[] = {
        {"clusters nested past the limit", Nested(kMaxNestingDepth + 1, false)},
        {"typedefs nested past twice the limit", Nested(2 * kMaxNestingDepth + 1, true)},
        {"a refnum kind above 34", Refnum(35)},
        {"an element past the cluster", [] {
             Bytes b = Cluster({I32()});
             PutU16(b, 6, 8);
             return b;
         }()},
        {"a typedef name past the end", [] {
             Bytes b = Typedef(I32(), 0, "t");
             b[8] = 0x40;
             return b;
         }()},
        {"an enum count past the end", Desc(0x15, Cat({U16(3), {0x01, 'a'}}))},
        {"a unit count past the end", Desc(0x19, Cat({U16(2), U32(1)}))},
        {"a connector table past the end", Desc(kFunctionCode, Cat({U16(5), U16(0), U16(0)}))},
        {"an event registration entry past the end", Refnum(23, Cat({U16(8), U16(1), U16(20), U16(0)}))},
    };
    for (Case& c : refused) {
        CapturedReports reports;
        EXPECT_TRUE(FromFlat(c.flat).IsEmpty()) << c.what;
        EXPECT_TRUE(Private(c.flat).IsEmpty()) << c.what;
        EXPECT_EQ(reports.count(kDAbort), 0u) << c.what;
        // Version 0 is the current one for the walk as for the readers.
        EXPECT_TRUE(Private(c.flat, 0).IsEmpty()) << c.what;
    }
    EXPECT_FALSE(FromFlat(Nested(kMaxNestingDepth, false)).IsEmpty());
    EXPECT_FALSE(FromFlat(Nested(2 * kMaxNestingDepth, true)).IsEmpty());
}

}  // namespace ZB_FILE_LOCAL
