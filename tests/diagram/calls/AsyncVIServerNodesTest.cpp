// The VI-server nodes this target does not support finish at once with
// their errors, write nothing into a block that is no longer its caller's,
// and are the rows of their selectors after the start-up.
#include <gtest/gtest.h>

#include <array>

#include "support/PostedProcRows.h"
#include "data/support/DataServicesScope.h"
#include "diagram/calls/AppRefNode.h"
#include "diagram/calls/AsyncVIServerNodes.h"
#include "diagram/calls/CallsServices.h"
#include "diagram/calls/PropMethNodes.h"
#include "diagram/calls/VIRefNodes.h"
#include "exec/sync/PostedProc.h"
#include "execsupp/PostedProcSelector.h"
#include "support/CapturedReports.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace ZB_FILE_LOCAL {

// A block with room for the largest procedure's words.
// A block of pointer-sized words, as many as the largest procedure's.
struct Block {
    std::array<uintptr_t, 28> words{};
    // Refers to the words of this same object, so a Block must not be copied: the copy's pb would
    // still refer to the original's words.
    ExecPostedProcPB& pb = *reinterpret_cast<ExecPostedProcPB*>(words.data());
    uintptr_t Result() const { return words[kPostedResultWord]; }
};

class AsyncVIServerNodesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitPEHCache(), mgNoErr); }
    void TearDown() override { DisposePEHCache(); }
    DataServicesScope m_services;
};

struct Case {
    int32_t selector;
    PostedProcFn proc;
    MgErr err;
};
// Shared by the tests below, which run each procedure directly and then look it up by its
// selector.
Case const kCases[] = {
    {9, GetZBObjRefEventProc, 53},
    {10, NewVIEventProc, 53},
    {11, NewVIObjectEventProc, 1043},
    {12, TypeCastObjRefEventProc, 53},
};

TEST_F(AsyncVIServerNodesTest, EachFinishesWithItsError) {
    for (Case const& c : kCases) {
        Block b;
        b.pb.record = AcquirePB(&b.pb, c.proc, 0, nullptr);
        ASSERT_NE(b.pb.record, nullptr);
        EXPECT_EQ(c.proc(&b.pb), 0) << c.selector;
        EXPECT_EQ(b.Result(), static_cast<uintptr_t>(c.err)) << c.selector;
        // Starts after the common header, whose record was set above. The words began as zero, so
        // a value other than 0 means that the procedure wrote there.
        for (size_t w = sizeof(ExecPostedProcPB) / sizeof(uintptr_t); w < b.words.size(); ++w)
            if (w != kPostedResultWord) {
                EXPECT_EQ(b.words[w], 0u) << "no out reference, no error text: word " << w;
            }
        ExecPostedProcRec::ReleasePB(b.pb.record);
    }
}

TEST_F(AsyncVIServerNodesTest, ABlockNoLongerValidIsNeverWritten) {
    for (Case const& c : kCases) {
        Block b;
        b.pb.record = AcquirePB(&b.pb, c.proc, 0, nullptr);
        ASSERT_NE(b.pb.record, nullptr);
        b.pb.record->proc = nullptr;
        EXPECT_EQ(c.proc(&b.pb), 0);
        // Each of the procedures has an error other than 0, so a result of 0 shows that the block
        // was not touched.
        EXPECT_EQ(b.Result(), 0u) << c.selector;
        ExecPostedProcRec::ReleasePB(b.pb.record);
    }
}

// The type cast reads the source's class from its type: an application's
// reference is refused with 42 and reported, any other is not served.
TEST_F(AsyncVIServerNodesTest, TheTypeCastOfAnApplicationsReferenceIsRefused) {
    // The source is an index into this map: 0 finds the entry of class 2, 1 the application's of
    // class 1, and 7 lies past both entries and is answered like a class that is not served.
    DSTM map;
    ASSERT_EQ(map.AppendEntry(DSTMEntry(TDRZBObjRefnum(2), 0)), mgNoErr);
    ASSERT_EQ(map.AppendEntry(DSTMEntry(TDRZBObjRefnum(1), 0)), mgNoErr);
    struct Cast {
        uintptr_t source;
        MgErr err;
        size_t reports;
    } const casts[] = {{0, 53, 0}, {1, 42, 1}, {7, 53, 0}};
    for (Cast const& c : casts) {
        // New for each cast, so the counts do not add up over the loop.
        CapturedReports reports;
        Block b;
        b.pb.record = AcquirePB(&b.pb, TypeCastObjRefEventProc, 0, nullptr);
        ASSERT_NE(b.pb.record, nullptr);
        // Word 9 takes the type map and word 10 the source's index in it.
        b.words[9] = reinterpret_cast<uintptr_t>(&map);
        b.words[10] = c.source;
        EXPECT_EQ(TypeCastObjRefEventProc(&b.pb), 0);
        EXPECT_EQ(b.Result(), static_cast<uintptr_t>(c.err)) << c.source;
        EXPECT_EQ(b.words[13], 0u) << "no cast reference";
        // Must hold before the last report is read below, as there may be none.
        ASSERT_EQ(reports.count(kDWarnInternal), c.reports) << c.source;
        if (c.reports) {
            EXPECT_EQ(reports.last().text, "TypeCastObjRefEventProc : App Ref typecasting not done yet");
        }
        ExecPostedProcRec::ReleasePB(b.pb.record);
    }
}

// Besides the four procedures of the table, the start-up also fills selectors 3 to 7, which are
// checked one by one.
TEST_F(AsyncVIServerNodesTest, TheStartUpInstallsTheirRows) {
    ASSERT_EQ(InstallDiagramCallsServices(), mgNoErr);
    for (Case const& c : kCases)
        EXPECT_EQ(ExecPostedProcSelector(c.selector), c.proc) << c.selector;
    EXPECT_EQ(ExecPostedProcSelector(7), &GetZBAppRefEventProc);
    EXPECT_EQ(ExecPostedProcSelector(3), &GetVIRefEventProc);
    EXPECT_EQ(ExecPostedProcSelector(4), &ZBObjAttrEventProc);
    EXPECT_EQ(ExecPostedProcSelector(5), &ReleaseVIRefEventProc);
    EXPECT_EQ(ExecPostedProcSelector(6), &ZBObjMethEventProc);
    // The rows outlive the test, so those checked here are set back to null, first 3 to 7 and then
    // the table's own.
    for (int32_t selector : {3, 4, 5, 6, 7})
        EXPECT_EQ(InstallOnePostedProc(selector, PostedProcName(selector), nullptr), mgNoErr);
    for (Case const& c : kCases)
        EXPECT_EQ(InstallOnePostedProc(c.selector, PostedProcName(c.selector), nullptr), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
