// The posted procedures of the property and close nodes reach the local
// application's VI server once it is installed: the caller's application
// for a reference of all ones, a VI reference's vector, and the releases.
#include <gtest/gtest.h>

#include <array>

#include "diagram/calls/PropMethNodes.h"
#include "diagram/calls/VIRefNodes.h"
#include "exec/sync/PostedProc.h"
#include "manager/path/PathManager.h"
#include "server/vis/DispatchTestSupport.h"
#include "server/vis/refs/GetVIAsyncRef.h"
#include "server/vis/refs/VIRef.h"
#include "support/HookSlotsRestored.h"

namespace ZB_FILE_LOCAL {

// Runs the node procedures directly on a hand-built parameter block and reads the outcome from the
// same memory. The block is an array of pointer-sized words, and these enumerators are indexes
// into it. Node clears the block, acquires its record and names the class and reference;
// Properties then adds the caller and the vector. An error of the whole request lands in kResult,
// an error of one property in kFailed and kFailIndex, and its text in a handle that the test has
// to dispose.
enum Word { kPending = 4, kResult = 6, kErrSource = 7, kClass = 8, kRef = 9, kCaller = 10, kCount = 12, kProps = 13, kFailed = 14, kFailIndex = 15 };

// Owns the block, the parameter records and their values as members, since the block holds bare
// addresses that must stay valid while a procedure runs.
class VIServerNodeOpsTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        // Comes before the first AcquirePB of a test; TearDown disposes the cache before the base
        // class cleans up.
        ASSERT_EQ(InitPEHCache(), mgNoErr);
    }
    void TearDown() override {
        // A failing node leaves a string handle in this word. A test that disposes it itself must
        // zero the word, or it would be disposed twice here.
        if (m_words[kErrSource])
            DSDisposeHandle(reinterpret_cast<UHandle>(m_words[kErrSource]));
        DisposePEHCache();
        DispatchTest::TearDown();
    }
    // There is one m_words array, so a fixture has one block at a time: the earlier record must be
    // released before Node is called again.
    ExecPostedProcPB* Node(ExecPostedProc proc, int32_t classId, uint32_t ref) {
        m_words = {};
        // The procedures see the start of the array as an ExecPostedProcPB and find their own
        // arguments at fixed words after it.
        auto* const pb = reinterpret_cast<ExecPostedProcPB*>(m_words.data());
        pb->record = AcquirePB(pb, proc, 0, nullptr);
        EXPECT_NE(pb->record, nullptr);
        m_words[kClass] = static_cast<uintptr_t>(classId);
        m_words[kRef] = ref;
        return pb;
    }
    // A property node of n gets or sets of selectors 3, 4, ... called from
    // a VI.
    ExecPostedProcPB* Properties(int32_t classId, uint32_t ref, int n, bool gets) {
        // Node comes first because it zeroes the whole block; words written earlier would be lost.
        // n may be at most 3, the size of both arrays.
        ExecPostedProcPB* const pb = Node(ZBObjAttrEventProc, classId, ref);
        for (int i = 0; i < n; ++i)
            m_params[i] = Param(3 + i, &m_values[i], gets);
        // A reference of all ones names no application by itself, so the node needs a calling VI
        // to find one.
        m_words[kCaller] = reinterpret_cast<uintptr_t>(NewVI());
        m_words[kCount] = static_cast<uintptr_t>(n);
        m_words[kProps] = reinterpret_cast<uintptr_t>(m_params.data());
        return pb;
    }

    // Pointer-sized, as several words hold addresses, and longer than the highest index used, 16.
    std::array<uintptr_t, 28> m_words{};
    std::array<int32_t, 3> m_values{};
    std::array<ZBObjParamRec, 3> m_params{};
};

// The node stops at the first error: of selectors 3, 4 and 5 the last does not run, kFailed holds
// the error of 4 and kFailIndex its position, 2. kResult stays 0 because the request itself was
// carried out.
TEST_F(VIServerNodeOpsTest, ThePropertyNodeOfAllOnesRunsTheCallersApplication) {
    m_fail = {4};
    ExecPostedProcPB* const pb = Properties(kAppClassId, 0xFFFFFFFFu, 3, false);
    EXPECT_EQ(ZBObjAttrEventProc(pb), 0);
    EXPECT_EQ(m_ran, (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(m_words[kResult], 0u);
    EXPECT_EQ(m_words[kFailed], static_cast<uintptr_t>(kFakeErr));
    EXPECT_EQ(m_words[kFailIndex], 2u);
    // The string has a count and no terminator, so the std::string is built from cnt; the check
    // for null must come before it is read.
    auto const text = reinterpret_cast<LStrHandle>(m_words[kErrSource]);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(reinterpret_cast<char const*>((*text)->str), static_cast<size_t>((*text)->cnt)).find("bad"),
              std::string::npos);
    ExecPostedProcRec::ReleasePB(pb->record);
}

// One get through a live VI cookie: both the request's and the property's error words stay 0.
TEST_F(VIServerNodeOpsTest, ThePropertyNodeRunsAVIReferencesVector) {
    VIRef* const ref = NewRef(NewVI());
    ExecPostedProcPB* const pb = Properties(kVIClassId, ref->cookie, 1, true);
    EXPECT_EQ(ZBObjAttrEventProc(pb), 0);
    EXPECT_EQ(m_ran, std::vector<uint32_t>{3});
    EXPECT_EQ(m_words[kResult], 0u);
    EXPECT_EQ(m_words[kFailed], 0u);
    ExecPostedProcRec::ReleasePB(pb->record);
}

// A target's nodes go to the target reference's requests, which refuse a
// cookie that is not live (1055) before any handler runs.
TEST_F(VIServerNodeOpsTest, TheNodesOfATargetReferenceGoToItsRequests) {
    constexpr uintptr_t kNotLive = 1055;
    // Class 91 with a cookie that is not live. The error goes to kResult, not to kFailed, as no
    // property was tried.
    ExecPostedProcPB* pb = Properties(91, 0x1234, 1, true);
    EXPECT_EQ(ZBObjAttrEventProc(pb), 0);
    EXPECT_EQ(m_words[kResult], kNotLive);
    EXPECT_TRUE(m_ran.empty());
    ExecPostedProcRec::ReleasePB(pb->record);
    // Node clears the words, so the second 1055 cannot be left over from the property node.
    pb = Node(ZBObjMethEventProc, 91, 0x1234);
    EXPECT_EQ(ZBObjMethEventProc(pb), 0);
    EXPECT_EQ(m_words[kResult], kNotLive);
    ExecPostedProcRec::ReleasePB(pb->record);
}

TEST_F(VIServerNodeOpsTest, CloseReferenceReleasesAVIReferenceOnceAndRefusesUnknownOnes) {
    VIRef* const ref = NewRef(NewVI());
    // The number is kept because the first case releases the record behind ref.
    VIReference_t const cookie = ref->cookie;
    struct Case {
        int32_t classId;
        uint32_t ref;
        MgErr result;
    } const cases[] = {{kVIClassId, cookie, 0}, {kVIClassId, cookie, 1026}, {3, 0x1234, 1055}};
    // The order of the cases matters: the first closes the cookie with 0, the second finds the
    // same cookie gone and gets 1026. The procedure returns 0 in each case, and the error is in
    // kResult.
    for (Case const& c : cases) {
        ExecPostedProcPB* const pb = Node(ReleaseVIRefEventProc, c.classId, c.ref);
        EXPECT_EQ(ReleaseVIRefEventProc(pb), 0);
        EXPECT_EQ(m_words[kResult], static_cast<uintptr_t>(c.result)) << c.classId;
        ExecPostedProcRec::ReleasePB(pb->record);
    }
    EXPECT_EQ(ResolveVIRef(cookie), nullptr);
}

// Open VI Reference's words.
enum OpenWord { kByName = 8, kPathOrName = 9, kOpenApp = 14, kOpenCaller = 15, kOut = 16 };

// An open by path that the application finishes later: the reference it
// made in advance, pending in s_pending.
GetVIAsyncRef* s_pending = nullptr;
// Static like s_pending, because LaterOpen is stored as a plain function and cannot capture the
// test's locals.
VIReference_t s_opened = 0;

// Answers an open with kAsyncInProgress: no VIRef is handed out, and the caller gets an async
// object to wait on. The test owns that object and deletes it; a failure to make the reference is
// returned with nothing pending.
MgErr LaterOpen(ThisApp* app, Path_t**, TDR const&, uint32_t, LStr**, VirtualInstrument* caller, VIRef** out,
                unsigned char*, GetVIAsyncRef** async) {
    VIRef* ref = nullptr;
    if (MgErr const err = NewVIRef(caller, app->SelfRef(), &ref, 0))
        return err;
    *out = nullptr;
    // The cookie is kept rather than the pointer, since a cancelled or failed open disposes of the
    // record.
    s_opened = ref->cookie;
    s_pending = new GetVIAsyncRef(app, ref->cookie);
    *async = s_pending;
    return kAsyncInProgress;
}

TEST_F(VIServerNodeOpsTest, AnOpenThatCompletesLaterFillsTheBlockThroughItsCompletion) {
    // Declared before the hook is replaced, so the slots are put back on each way out, a failed
    // ASSERT included.
    HookSlotsRestored const restored;
    GetThisAppHooks().getRefByPath.store(LaterOpen);
    // The length bytes are separate literals because c and A are hex digits: "\x01c" would be read
    // as the single byte 0x1C.
    Path_t** const path = FMakePath(nullptr, fAbsPath, "\x01" "c", "\x04" "A.vi", nullptr);
    ASSERT_NE(path, nullptr);
    enum class End { kSuccess, kError, kCancel };
    struct Case {
        char const* name;
        End end;
    } const cases[] = {{"success", End::kSuccess}, {"error", End::kError}, {"cancel", End::kCancel}};
    // Each round starts an open that stays pending and then ends it in one of the three ways.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        m_words = {};
        auto* const pb = reinterpret_cast<ExecPostedProcPB*>(m_words.data());
        pb->record = AcquirePB(pb, GetVIRefEventProc, 0, nullptr);
        ASSERT_NE(pb->record, nullptr);
        // 0 selects an open by path, so the next word holds a path and not a name.
        m_words[kByName] = 0;
        m_words[kPathOrName] = reinterpret_cast<uintptr_t>(path);
        m_words[kOpenApp] = 0xFFFFFFFFu;
        m_words[kOpenCaller] = reinterpret_cast<uintptr_t>(NewVI());
        s_pending = nullptr;
        // 1 means not finished yet, where the other nodes return 0; the block must stay in place
        // until the completion fills it.
        EXPECT_EQ(GetVIRefEventProc(pb), 1);
        ASSERT_NE(s_pending, nullptr);
        // The word holds the address of the AsyncRef base. The static_cast comes first because a
        // base may lie at another address than the object.
        EXPECT_EQ(m_words[kPending], reinterpret_cast<uintptr_t>(static_cast<AsyncRef*>(s_pending)));
        EXPECT_EQ(m_words[kResult], static_cast<uintptr_t>(kAsyncInProgress));
        if (c.end == End::kCancel) {
            // Cancelling disposes of the reference made in advance, so its cookie stops resolving
            // at once.
            s_pending->UserCancel();
            EXPECT_EQ(ResolveVIRef(s_opened), nullptr);
            // A completion that arrives after the cancel must leave the block alone: the result
            // still says in progress and kOut stays 0.
            s_pending->FinishOnce(mgNoErr, nullptr, nullptr);
            EXPECT_EQ(m_words[kResult], static_cast<uintptr_t>(kAsyncInProgress)) << "a cancelled open calls nobody";
            EXPECT_EQ(m_words[kOut], 0u);
            // No completion has run for this block, so the test releases the record itself.
            ExecPostedProcRec::ReleasePB(pb->record);
        } else {
            MgErr const err = c.end == End::kSuccess ? mgNoErr : MgErr{7};
            // The completion stores the result, clears kPending and writes the cookie to kOut on
            // success or 0 on error.
            EXPECT_TRUE(s_pending->FinishOnce(err, nullptr, nullptr));
            EXPECT_EQ(m_words[kResult], static_cast<uintptr_t>(err));
            EXPECT_EQ(m_words[kPending], 0u);
            EXPECT_EQ(m_words[kOut], err ? 0u : s_opened);
            EXPECT_EQ(ResolveVIRef(s_opened) != nullptr, !err) << "a failed open keeps no reference";
            EXPECT_EQ(m_words[kErrSource] != 0, err != 0) << "a failed open names what it opened";
            if (!err) {
                // After a successful open the reference belongs to the caller, who has to release
                // it.
                EXPECT_EQ(VIRefRelease(s_opened), mgNoErr);
            }
        }
        delete s_pending;
        s_pending = nullptr;
        // The failed open left its text here. It is disposed before the next round clears the
        // block, and the word is zeroed so that TearDown does not dispose it again.
        if (m_words[kErrSource])
            DSDisposeHandle(reinterpret_cast<UHandle>(m_words[kErrSource]));
        m_words[kErrSource] = 0;
    }
    FDisposePath(path);
}

}  // namespace ZB_FILE_LOCAL
