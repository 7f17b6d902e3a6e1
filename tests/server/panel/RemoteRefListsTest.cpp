/*
 * Checks the bookkeeping lists behind remote panels: reference mappings, pending asynchronous
 * references, VI images, tables of previous values and owned references. Many keys are made-up
 * addresses that the tests compare but never dereference. Hooks and callbacks record into
 * file-level vectors, which the tests clear before use, so that the order of finishing and
 * releasing can be compared. In the lists' own lookups 0 means found and 1 not found, while adding
 * and disposing report an MgErr.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "server/base/AsyncRef.h"
#include "server/panel/EZBExtraDCOInfoList.h"
#include "server/panel/FPObjRefMappings.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/panel/RZBAsyncRefList.h"
#include "server/panel/RZBObjectReferenceList.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/panel/RZBVIImageList.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

class RemoteRefListsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureStartUpThread(), mgNoErr); }
};

TEST_F(RemoteRefListsTest, MappingPairsAndRecipes) {
    RZBObjectReferenceMapping m;
    // A VI reference pair is accepted with 0 but adds no element, so the count stays 0.
    EXPECT_EQ(m.AddVIRefPair(1, 2), 0);
    EXPECT_EQ(m.NElts(), 0);
    // The second field, the remote reference, is 0: the recipe is not yet resolved. The lookup
    // below then yields remote 0 together with the recipe's words and kind.
    ZBObjReferenceInfo recipe{0x100001, 0, &m, {7, 8, 9}, 0, 3};
    EXPECT_EQ(m.Add(recipe), 0);
    EXPECT_EQ(m.AddZBObjRefPair(0x100002, 0x55), 0);
    // Deleting an unknown reference is no error and leaves both elements in place.
    EXPECT_EQ(m.Delete(0x999), 0);
    EXPECT_EQ(m.NElts(), 2);

    uint32_t remote = 123;
    ZBObjReferenceInfo out{};
    EXPECT_EQ(m.GetRemoteRefOrRecipe(0x100001, &remote, &out), 0);
    EXPECT_EQ(remote, 0u);
    EXPECT_EQ(out.dataSpace, &m);
    EXPECT_EQ(out.words[2], 9);
    EXPECT_EQ(out.kind, 3);
    EXPECT_EQ(m.AssociateRemoteRefWithLocalRef(0x100001, 0x66), 0);
    EXPECT_EQ(m.GetRemoteRefOrRecipe(0x100001, &remote, nullptr), 0);
    EXPECT_EQ(remote, 0x66u);
    // A miss returns 1 and also sets remote to 0, so the 0x66 of the previous lookup does not
    // linger.
    EXPECT_EQ(m.GetRemoteRefOrRecipe(0x777, &remote, nullptr), 1);
    EXPECT_EQ(remote, 0u);
    EXPECT_EQ(m.AssociateRemoteRefWithLocalRef(0x777, 1), 1);
    // The element is found by its remote 0x55 and its local reference changes from 0x100002 to
    // 0x100003; no element is added.
    EXPECT_EQ(m.AssociateLocalRefWithRemoteRef(0x100003, 0x55), 0);
    EXPECT_EQ(m.GetByRemote(0x55, &out), 0);
    EXPECT_EQ(out.local, 0x100003u);
    EXPECT_EQ(m.AssociateLocalRefWithRemoteRef(1, 0x12345), 1);

    // Unresolving drops the remote references but keeps the elements: neither 0x66 nor 0x55 is
    // found any more, yet the walk below still meets 0x100001.
    m.UnresolveAll();
    EXPECT_EQ(m.GetByRemote(0x66, nullptr), 1);
    EXPECT_EQ(m.GetByRemote(0x55, nullptr), 1);
    EXPECT_EQ(m.GetNthElt(2), nullptr);
    EXPECT_EQ(m.GetNthElt(-1), nullptr);
    EXPECT_EQ(m.DeleteNth(5), 1);
    EXPECT_EQ(m.GetNext(&out), 0);
    EXPECT_EQ(out.local, 0x100001u);
    // The element after 0x100001 is deleted in the middle of the walk, so the next step finds the
    // end and returns 1.
    EXPECT_EQ(m.Delete(0x100003), 0);
    EXPECT_EQ(m.GetNext(&out), 1);
}

// Records the order of finishing and the reply each saw.
std::vector<int> gOrder;
// The reply handle is global so that Finish can look at its size and content while SignalAll is
// still running.
UHandle gBody = nullptr;

class Pending final : public AsyncRef {
public:
    explicit Pending(int tag) : AsyncRef(nullptr), m_tag(tag) {}
    void UserCancel() override {}
    // Packs what was seen into one number: tag * 100 + err * 10, plus 1 if the reply was a zero
    // word. Tag 3 with error 6 and a zero reply gives 361. Without a connection, or with a handle
    // that is not 4 bytes, body stays -1 and the last digit is 0.
    void Finish(int err, unsigned char*, void* conn) override {
        int32_t body = -1;
        if (conn && DSGetHandleSize(gBody) == 4)
            std::memcpy(&body, *gBody, 4);
        gOrder.push_back(m_tag * 100 + err * 10 + (body == 0));
    }
    char const* GetClassString() const override { return "Pending"; }

private:
    int m_tag;
};

TEST_F(RemoteRefListsTest, SignalAllNewestFirstForTheVI) {
    gOrder.clear();
    gBody = DSNewHClr(16);
    ASSERT_NE(gBody, nullptr);
    auto* const vi1 = reinterpret_cast<VirtualInstrument*>(0x10);
    auto* const vi2 = reinterpret_cast<VirtualInstrument*>(0x20);
    RZBAsyncRefList list;
    int32_t word = 99;
    EXPECT_EQ(list.SignalAll(0, &list, gBody, &word, nullptr), 0);
    EXPECT_EQ(word, 99);  // empty: at once
    // The VIs alternate, so tags 1 and 3 belong to vi1 and tags 2 and 4 to vi2, under the ids 500
    // to 503.
    VirtualInstrument* const vis[4] = {vi1, vi2, vi1, vi2};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(list.Add(new Pending(i + 1), 500 + i, nullptr, vis[i]), mgNoErr);

    AsyncRef* got = nullptr;
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(list.Get(12345, &got, &obj), 1);
    // Only vi1's references finish, the newest first: tag 3, then tag 1. The last digit of 361 and
    // 161 shows that the 16-byte handle was already cut to one zero word when each Finish ran.
    EXPECT_EQ(list.SignalAll(6, &list, gBody, &word, vi1), 0);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(gOrder, (std::vector<int>{361, 161}));
    EXPECT_EQ(DSGetHandleSize(gBody), 4);
    EXPECT_EQ(list.Count(), 2);
    // Get takes tag 2 out of the list and hands it to the caller, who deletes it; the last
    // SignalAll therefore finds only tag 4.
    EXPECT_EQ(list.Get(501, &got, &obj), 0);
    EXPECT_EQ(obj, nullptr);
    delete got;
    // A null VI matches the remaining reference whatever its VI. With no connection there is no
    // reply to read, hence 400.
    EXPECT_EQ(list.SignalAll(0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(gOrder, (std::vector<int>{361, 161, 400}));
    EXPECT_EQ(list.Count(), 0);
    DSDisposeHandle(gBody);
}

TEST_F(RemoteRefListsTest, ImageReplacementIsReportedAndDisposesTheOld) {
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the a
    // of a.vi would become part of the length byte.
    auto a = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "a.vi"));
    auto b = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "b.vi"));
    RZBVIImageList images;
    UHandle const first = DSNewHClr(8);
    UHandle const second = DSNewHClr(8);
    UHandle const other = DSNewHClr(8);
    ASSERT_EQ(images.Add(a.get(), first), mgNoErr);
    ASSERT_EQ(images.Add(b.get(), other), mgNoErr);
    CapturedReports reports;
    ASSERT_EQ(images.Add(a.get(), second), mgNoErr);  // first is disposed (ASan sees a leak otherwise)
    EXPECT_TRUE(reports.contains("RZBVIImageList::Add: book keeping problem"));
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    // The second image took the place of a's first one, so there is still one element per VI.
    EXPECT_EQ(images.Count(), 2);
    UHandle got = nullptr;
    EXPECT_EQ(images.GetImageByVI(a.get(), &got), 0);
    EXPECT_EQ(got, second);
    EXPECT_EQ(images.Remove(b.get()), 0);
    EXPECT_EQ(images.Remove(b.get()), 1);
    EXPECT_EQ(images.GetImageByVI(b.get(), nullptr), 1);
}

TEST_F(RemoteRefListsTest, PreviousXTablesAreBoundsChecked) {
    EZBExtraDCOInfoList list;
    auto* const ds = reinterpret_cast<DataSpace*>(0x40);
    auto* const bare = reinterpret_cast<DataSpace*>(0x80);
    // Each entry is a DCO number and its count of values; DCO 9 has none.
    ExtraDCOEntry const entries[] = {{5, 2}, {9, 0}, {12, 3}};
    ASSERT_EQ(list.Add(ds, entries, 3), mgNoErr);
    ASSERT_EQ(list.Add(bare, nullptr, 0), mgNoErr);

    uint32_t* values = reinterpret_cast<uint32_t*>(1);
    ASSERT_EQ(list.GetPreviousXValues(ds, 12, &values), 0);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0] | values[1] | values[2], 0u);
    values[0] = 10, values[1] = 20, values[2] = 30;
    uint32_t* five = nullptr;
    ASSERT_EQ(list.GetPreviousXValues(ds, 5, &five), 0);
    // The tables share one block: from 5's values to 12's are 5's two 4-byte values and two more
    // 4-byte words, 16 bytes in all. DCO 9 lies between them and adds no values.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(values) - reinterpret_cast<unsigned char*>(five), 4 * 2 + 4 + 4);
    // A known data space without the DCO sets the pointer to null, whereas an unknown data space,
    // below, leaves it untouched.
    EXPECT_EQ(list.GetPreviousXValues(ds, 7, &values), 1);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(list.GetPreviousXValues(ds, 5, nullptr), 1);
    uint32_t* untouched = reinterpret_cast<uint32_t*>(2);
    EXPECT_EQ(list.GetPreviousXValues(reinterpret_cast<DataSpace*>(0x99), 5, &untouched), 1);
    EXPECT_EQ(untouched, reinterpret_cast<uint32_t*>(2));
    EXPECT_EQ(list.GetPreviousXValues(bare, 5, &values), 1);
    EXPECT_EQ(values, nullptr);

    // The misses above set values to null, so it is fetched again; it then sees the resets
    // directly in the table.
    ASSERT_EQ(list.GetPreviousXValues(ds, 12, &values), 0);
    struct Case {
        // An index must lie from 0 to count - 1: DCO 12 with three values refuses -1 and 3, and
        // DCO 9 refuses even 0. Only index 1 of DCO 12 is reset, which turns 10, 20, 30 into 10,
        // 0, 30.
        int32_t dco, index, result;
    } const cases[] = {{12, 1, 0}, {12, -1, 1}, {12, 3, 1}, {9, 0, 1}, {7, 0, 1}};
    for (Case const& c : cases)
        EXPECT_EQ(list.ResetPreviousXValue(ds, c.dco, c.index), c.result) << c.dco << "/" << c.index;
    EXPECT_EQ(values[0], 10u);
    EXPECT_EQ(values[1], 0u);
    EXPECT_EQ(values[2], 30u);
    EXPECT_EQ(list.ResetPreviousXValue(bare, 12, 0), 1);
    EXPECT_EQ(list.Remove(ds), 0);
    EXPECT_EQ(list.Remove(ds), 1);
    ExtraDCOEntry const bad[] = {{1, -2}};
    EXPECT_EQ(list.Add(ds, bad, 1), mgArgErr);
}

Connection* const kConn = reinterpret_cast<Connection*>(0x1000);
Connection* const kOther = reinterpret_cast<Connection*>(0x2000);

TEST_F(RemoteRefListsTest, PublishTwiceLeavesOneElementPerMapping) {
    auto vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "a.vi"));
    RZBObjectReferenceMapping mine, theirs;
    FPRegisterConnectionMapping(kConn, &mine);
    FPRegisterConnectionMapping(kOther, &theirs);
    // Only kConn observes the VI, so the published reference reaches mine and the process mapping
    // but not theirs.
    ASSERT_EQ(AddRemoteFPObserver(vi.get(), kConn, 1, 2, 0), mgNoErr);
    FPPublishObjRef(vi.get(), 4, 5, 6, 7, 0x100042);
    FPPublishObjRef(vi.get(), 4, 5, 6, 7, 0x100042);
    ASSERT_NE(FPProcessMapping(), nullptr);
    EXPECT_EQ(FPProcessMapping()->NElts(), 1);
    EXPECT_EQ(mine.NElts(), 1);
    EXPECT_EQ(theirs.NElts(), 0);
    ZBObjReferenceInfo info{};
    uint32_t remote = 1;
    ASSERT_EQ(mine.GetRemoteRefOrRecipe(0x100042, &remote, &info), 0);
    // A published reference starts as a recipe, with remote 0 and the published 4, 5, 6 as its
    // words and 7 as its kind.
    EXPECT_EQ(remote, 0u);
    EXPECT_EQ(info.words[0], 4);
    EXPECT_EQ(info.words[2], 6);
    EXPECT_EQ(info.kind, 7);

    // Forgetting an unknown reference succeeds and changes nothing; forgetting the published one
    // removes it from both mappings.
    EXPECT_EQ(FPForgetObjRef(0x999), mgNoErr);
    EXPECT_EQ(mine.NElts(), 1);
    EXPECT_EQ(FPForgetObjRef(0x100042), mgNoErr);
    EXPECT_EQ(mine.NElts(), 0);
    EXPECT_EQ(FPProcessMapping()->NElts(), 0);
    // The mappings are locals of this test, so they are unregistered before they go out of scope.
    FPUnregisterConnectionMapping(kConn);
    FPUnregisterConnectionMapping(kOther);
    FPDisposeProcessMapping();
    RemoveAllFPObservers(vi.get());
}

std::vector<ZBObjReference_t> gReleased;

TEST_F(RemoteRefListsTest, DisposeAllRefsReleasesTheOwnedNewestFirstAndStopsAtAnError) {
    auto const saved = GetPanelHooks().releaseObjRef.load();
    gReleased.clear();
    GetPanelHooks().releaseObjRef.store([](ZBObjReference_t c) -> MgErr {
        if (c == 0xBAD)
            return mgArgErr;
        gReleased.push_back(c);
        return mgNoErr;
    });
    RZBObjectReferenceList list;
    ASSERT_EQ(list.AddRef(1), mgNoErr);
    ASSERT_EQ(list.AddOwnedRef(0x11), mgNoErr);
    ASSERT_EQ(list.AddOwnedRef(0xBAD), mgNoErr);
    ASSERT_EQ(list.AddOwnedRef(0x13), mgNoErr);
    // Release runs from the newest: 0x13 goes, 0xBAD fails and ends the run. 0xBAD and 0x11 stay
    // owned, and the plain reference 1 stays listed.
    EXPECT_EQ(list.DisposeAllRefs(), mgArgErr);
    EXPECT_EQ(gReleased, (std::vector<ZBObjReference_t>{0x13}));
    EXPECT_EQ(list.OwnedCount(), 2);
    EXPECT_EQ(list.Count(), 1);

    RZBObjectReferenceList clean;
    ASSERT_EQ(clean.AddRef(2), mgNoErr);
    ASSERT_EQ(clean.AddOwnedRef(0x21), mgNoErr);
    ASSERT_EQ(clean.AddOwnedRef(0x22), mgNoErr);
    EXPECT_EQ(clean.DisposeAllRefs(), mgNoErr);
    // gReleased still starts with 0x13 from the first list. The plain reference 2 is dropped
    // without a call to the release hook.
    EXPECT_EQ(gReleased, (std::vector<ZBObjReference_t>{0x13, 0x22, 0x21}));
    EXPECT_EQ(clean.OwnedCount(), 0);
    EXPECT_EQ(clean.Count(), 0);
    GetPanelHooks().releaseObjRef.store(saved);
}

}  // namespace ZB_FILE_LOCAL
