// Open VI Reference and Close Reference as posted procedures, against a
// fake VI server answering at once, with an error, or later (55): the
// completion fills the block, an aborted caller's completion only releases
// the record, and a block no longer its caller's is never written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PostedProcRows.h"
#include "diagram/calls/CallsTestSupport.h"
#include "diagram/calls/VIRefNodes.h"
#include "exec/sync/PostedProcHooks.h"
#include "execsupp/PostedProcSelector.h"
#include "manager/path/PathManager.h"
#include "manager/text/StringCPStr.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace calls_test;

// Each test fills the words of a posted block, runs the node's procedure on it and reads the
// answer from the same words. These are indexes into m_words. Words 8 and 9 have two names because
// the blocks differ: an open keeps its by-name flag and its path or name there, a close its class
// and refnum.
enum Word { kByName = 8, kPathOrName = 9, kOptions = 11, kApp = 14, kCaller = 15, kOut = 16, kClass = 8, kRef = 9 };

// The fake server's orders and its log in one place. A test sets answer and endsCaller, and the
// fakes fill in most of the rest; calls keeps the order of releases and flag changes. It is global
// because the hooks are plain functions, so SetUp must reset it for each test.
struct Server {
    MgErr answer = 0;
    uint32_t app = 0;
    uint32_t options = 0;
    std::string path;
    std::vector<std::string> segments;
    bool absolute = false;
    std::vector<std::string> name;
    VirtualInstrument* caller = nullptr;
    ExecPostedProcRec* record = nullptr;
    std::vector<std::string> calls;
    bool endsCaller = false;
} gServer;

// Only its address matters: it names the pending operation, and its value is never read.
int gAsync = 0;

// One answer code drives all three outcomes: 0 gives refnum 77, 55 gives a pending operation and
// no refnum, and anything else gives an error text. That text is a Pascal string, so five bytes
// are copied: the length 4 and "gone".
MgErr Answer(uint32_t* out, unsigned char* errText, void** async) {
    if (gServer.answer == 0)
        *out = 77;
    else if (gServer.answer == 55)
        *async = &gAsync;
    else
        std::memcpy(errText, "\x04gone", 5);
    return gServer.answer;
}

MgErr FakeByPath(uint32_t app, Path_t** path, TDR const&, uint32_t options, LStr**, VirtualInstrument* caller,
                 uint32_t* out, unsigned char* errText, void** async, ExecPostedProcRec* record) {
    gServer.app = app;
    gServer.options = options;
    // Room for the longest Pascal string, a length byte and 255 characters.
    unsigned char name[256] = {};
    FNamePtr(path, name);
    gServer.path.assign(reinterpret_cast<char const*>(name + 1), name[0]);
    gServer.segments = Names(path);
    gServer.absolute = FIsAPathOfType(path, fAbsPath);
    gServer.caller = caller;
    gServer.record = record;
    return Answer(out, errText, async);
}

MgErr FakeByName(uint32_t app, CPStrList* name, TDR const&, uint32_t options, LStr**, VirtualInstrument* caller,
                 uint32_t* out, unsigned char* errText, void** async, ExecPostedProcRec* record) {
    gServer.app = app;
    gServer.options = options;
    // Segments are appended, not replaced, so a second open in the same test would add to the
    // first one's list.
    for (int32_t i = 0; i < name->Count(); ++i)
        gServer.name.emplace_back(reinterpret_cast<char const*>(name->Get(i) + 1), name->Get(i)[0]);
    gServer.caller = caller;
    gServer.record = record;
    return Answer(out, errText, async);
}

// The template number makes a separate function for each hook slot, as a plain function pointer
// can't carry data of its own. The log entry "2:91:12" then reads as slot 2, class 91, refnum 12.
template <int kWhich>
MgErr FakeRelease(int32_t classId, uint32_t ref) {
    gServer.calls.push_back(std::to_string(kWhich) + ":" + std::to_string(classId) + ":" + std::to_string(ref));
    // Clearing the record's procedure in the middle of the release plays the case where closing
    // the reference ends the calling VI. When the release returns, the block is no longer its
    // caller's.
    if (gServer.endsCaller && gServer.record)
        gServer.record->proc = nullptr;
    return gServer.answer;
}

// Logs into the same list as the releases, so a test can check that the flag is cleared before the
// release and not after it.
void FakeClearFlags(uint32_t ref, uint32_t flags) {
    gServer.calls.push_back("clear:" + std::to_string(ref) + ":" + std::to_string(flags));
}

class VIRefNodesTest : public PostedNodeTest {
protected:
    void SetUp() override {
        PostedNodeTest::SetUp();
        gServer = Server{};
        gVIRefOpenByPath.store(FakeByPath);
        gVIRefOpenByName.store(FakeByName);
        // An absolute path of two segments, c and A.vi; the null ends the argument list. The
        // length bytes stand in literals of their own because c and A are hex digits.
        m_path = FMakePath(nullptr, fAbsPath, "\x01" "c", "\x04" "A.vi", nullptr);
    }
    void TearDown() override {
        FDisposePath(m_path);
        // The hook slots are put back before the base class tears down, so no fake outlives the
        // test that stored it.
        m_saved.Restore();
        PostedNodeTest::TearDown();
    }
    // An open by path (null: by the name).
    ExecPostedProcPB* Open(Path_t** path, std::string const* name = nullptr) {
        ExecPostedProcPB* const pb = Block(GetVIRefEventProc);
        m_words[kByName] = name ? 1 : 0;
        if (name) {
            // A name travels as a handle to a Pascal string: "A.vi" takes 5 bytes, the first of
            // them 4. The length must fit in one byte, so a name can have at most 255 characters.
            auto const h = reinterpret_cast<unsigned char**>(DSNewHandle(static_cast<uint32_t>(1 + name->size())));
            (*h)[0] = static_cast<unsigned char>(name->size());
            std::memcpy(*h + 1, name->data(), name->size());
            m_words[kPathOrName] = Keep(reinterpret_cast<uintptr_t>(h));
        } else {
            m_words[kPathOrName] = reinterpret_cast<uintptr_t>(path);
        }
        // Has high bits set on purpose. The node keeps the low six, 0xFFC1 & 0x3F = 0x01, and adds
        // its own 0x300, so the server must see 0x301.
        m_words[kOptions] = 0xFFC1;
        // Asks for the calling VI's own application: the server is given that application's refnum
        // instead of this value. Another refnum, such as 9, goes through unchanged.
        m_words[kApp] = 0xFFFFFFFFu;
        m_words[kCaller] = reinterpret_cast<uintptr_t>(m_vi);
        // A mark that tells the outcomes apart afterwards: 77 for a successful open, 0 for a
        // failed one, and still 5 if the block was never written.
        m_words[kOut] = 5;
        return pb;
    }

    HookSlotValues m_saved;
    Path_t** m_path = nullptr;
};

TEST_F(VIRefNodesTest, AnOpenByPathAsksTheServerForTheCallersApplication) {
    ExecPostedProcPB* const pb = Open(m_path);
    // 0 means the block is finished, 1 that the operation is still pending. After a 0 the test
    // releases the record itself; after a 1 the completion callback does it.
    EXPECT_EQ(GetVIRefEventProc(pb), 0);
    EXPECT_EQ(m_words[kResult], 0u);
    EXPECT_EQ(m_words[kOut], 77u);
    EXPECT_EQ(gServer.path, "A.vi");
    EXPECT_TRUE(gServer.absolute);
    EXPECT_EQ(gServer.options, 0x301u) << "the caller's low six bits and the node's own";
    EXPECT_EQ(gServer.app, m_context->App().SelfRef());
    EXPECT_EQ(gServer.caller, m_vi);
    EXPECT_EQ(ErrorText(), "<none>");
    ExecPostedProcRec::ReleasePB(pb->record);
}

TEST_F(VIRefNodesTest, ARelativePathIsOpenedFromTheCallersFolder) {
    OwnedPath const own = Owned(fAbsPath, {"rig", "vis", "Caller.vi"});
    m_vi->SetVIPath(own.get());
    OwnedPath const relative = Owned(fRelPath, {"sub", "B.vi"});
    ExecPostedProcPB* const pb = Open(relative.get());
    // Set after Open, which fills this word with its default.
    m_words[kApp] = 9;
    EXPECT_EQ(GetVIRefEventProc(pb), 0);
    EXPECT_EQ(gServer.segments, (std::vector<std::string>{"rig", "vis", "sub", "B.vi"}));
    EXPECT_TRUE(gServer.absolute);
    EXPECT_EQ(gServer.app, 9u);
    m_vi->SetVIPath(nullptr);
    ExecPostedProcRec::ReleasePB(pb->record);
}

TEST_F(VIRefNodesTest, AnOpenByNameGivesTheServerTheNamesSegments) {
    std::string const name = "Lib.lvlib:A.vi";
    // The name, not the null path, decides the kind of open: Open sets the by-name word whenever a
    // name is given.
    ExecPostedProcPB* const pb = Open(nullptr, &name);
    EXPECT_EQ(GetVIRefEventProc(pb), 0);
    // The colon separates the segments, so the library and the VI arrive as two entries, outermost
    // first.
    EXPECT_EQ(gServer.name, (std::vector<std::string>{"Lib.lvlib", "A.vi"}));
    EXPECT_EQ(m_words[kOut], 77u);
    ExecPostedProcRec::ReleasePB(pb->record);
}

TEST_F(VIRefNodesTest, AnErrorOfTheServerOrOfThePathFinishesTheBlockWithItsText) {
    // Three ways to fail: the server answers with an error, its hook is empty, or the path word is
    // null. Only the first brings a text with it; the other two give 53 and mgArgErr with no text.
    struct Case {
        char const* name;
        bool server;
        bool withPath;
        MgErr answer;
        MgErr result;
        char const* text;
    } const cases[] = {
        {"server error", true, true, 66, 66, "gone"},
        {"no server", false, true, 0, 53, "<none>"},
        {"no path", true, false, 0, mgArgErr, "<none>"},
    };
    for (Case const& c : cases) {
        gVIRefOpenByPath.store(c.server ? FakeByPath : nullptr);
        gServer.answer = c.answer;
        ExecPostedProcPB* const pb = Open(c.withPath ? m_path : nullptr);
        EXPECT_EQ(GetVIRefEventProc(pb), 0) << c.name;
        EXPECT_EQ(m_words[kResult], static_cast<uintptr_t>(c.result)) << c.name;
        // A failed open overwrites the mark 5 with 0, so the diagram can't go on with an old
        // refnum.
        EXPECT_EQ(m_words[kOut], 0u) << c.name;
        EXPECT_EQ(ErrorText(), c.text) << c.name;
        ExecPostedProcRec::ReleasePB(pb->record);
    }
}

TEST_F(VIRefNodesTest, ALaterCompletionFillsTheBlockWithTheServersOrThePathsText) {
    // The completion's own text wins. Without one, the node builds the text from the path it was
    // asked to open, here /c/A.vi in bold tags.
    struct Case {
        unsigned char const* text;
        char const* expected;
    } const cases[] = {
        {reinterpret_cast<unsigned char const*>("\x04late"), "late"},
        {nullptr, "<b>/c/A.vi</b>"},
    };
    gServer.answer = 55;
    for (Case const& c : cases) {
        ExecPostedProcPB* const pb = Open(m_path);
        EXPECT_EQ(GetVIRefEventProc(pb), 1);
        // The block remembers which operation it waits for; the callback compares this word with
        // the one it is handed.
        EXPECT_EQ(m_words[kPending], reinterpret_cast<uintptr_t>(&gAsync));
        ASSERT_EQ(gServer.record, pb->record);
        // Carries an error and a refnum together, 66 and 88. Both must reach the block: the
        // callback doesn't drop the refnum because of the error.
        VIServerCompletion const result{&gAsync, 66, c.text, {88, 0, 0}};
        GetVIRefCallback(&result, gServer.record);
        EXPECT_EQ(m_words[kPending], 0u);
        EXPECT_EQ(m_words[kResult], 66u);
        EXPECT_EQ(m_words[kOut], 88u);
        EXPECT_EQ(ErrorText(), c.expected);
        // Cleared so that the next round can't pass on the text left by this one.
        m_words[kErrSource] = 0;
    }
    // Both completions named the operation that was pending, so no mismatch was reported.
    EXPECT_EQ(m_reports.count(kDAbort), 0u);
}

TEST_F(VIRefNodesTest, ACompletionOfAnotherPendingOperationIsReported) {
    gServer.answer = 55;
    ExecPostedProcPB* const pb = Open(m_path);
    EXPECT_EQ(GetVIRefEventProc(pb), 1);
    // A different address from gAsync, which is all it takes to be another operation.
    int other = 0;
    VIServerCompletion const result{&other, 0, nullptr, {88, 0, 0}};
    GetVIRefCallback(&result, gServer.record);
    ASSERT_EQ(m_reports.count(kDAbort), 1u);
    EXPECT_TRUE(m_reports.contains("GetVIRefCallback : async ref mismatch"));
    // The mismatch is reported but doesn't stop the completion: the pending word is cleared and
    // refnum 88 stored, so the caller isn't left waiting.
    EXPECT_EQ(m_words[kPending], 0u);
    EXPECT_EQ(m_words[kOut], 88u);
}

TEST_F(VIRefNodesTest, AnAbortedCallersCompletionOnlyReleasesTheRecord) {
    gServer.answer = 55;
    ExecPostedProcPB* const pb = Open(m_path);
    EXPECT_EQ(GetVIRefEventProc(pb), 1);
    // The caller goes away between the open and its completion. The callback must then leave the
    // block's words alone, as the checks below show: the operation is still noted as pending and
    // the result is still 55.
    AbortCaller();
    VIServerCompletion const result{&gAsync, 66, nullptr, {88, 0, 0}};
    GetVIRefCallback(&result, gServer.record);
    EXPECT_EQ(m_words[kPending], reinterpret_cast<uintptr_t>(&gAsync));
    EXPECT_EQ(m_words[kOut], 0u);
    EXPECT_EQ(m_words[kResult], 55u) << "as the pending open left it";
    EXPECT_EQ(m_words[kErrSource], 0u);
}

TEST_F(VIRefNodesTest, ABlockNoLongerValidIsNeverWritten) {
    ExecPostedProcPB* const pb = Open(m_path);
    // Aborted before the procedure runs at all, unlike the case above. It returns 0 without asking
    // the server, which the empty path proves, and the mark 5 stays in place.
    AbortCaller();
    EXPECT_EQ(GetVIRefEventProc(pb), 0);
    EXPECT_EQ(m_words[kOut], 5u);
    EXPECT_EQ(m_words[kResult], 0u);
    EXPECT_TRUE(gServer.path.empty());
    ExecPostedProcRec::ReleasePB(pb->record);
}

// The user-interface thread holds an open by path of a VI being disposed:
// the filter reads the procedure's own words.
TEST_F(VIRefNodesTest, TheFilterHoldsAnOpenByPathOfAVIBeingDisposed) {
    InstallPostedProcServices();
    ASSERT_EQ(InstallOnePostedProc(3, "GetVIRefEventProc", GetVIRefEventProc), mgNoErr);
    int disposed = 0;
    // Static so that the lambda below can use it without a capture; only a lambda that captures
    // nothing converts to the function pointer the hook takes.
    static VirtualInstrument* sFound;
    // Any distinct address will do as the VI found: the fake flags hook ignores its argument.
    sFound = reinterpret_cast<VirtualInstrument*>(&disposed);
    // Matches the last segment of m_path, so the open by path finds the VI being disposed.
    gExecFindVIByName.store([](unsigned char const* name) {
        return std::string(reinterpret_cast<char const*>(name + 1), name[0]) == "A.vi" ? sFound : nullptr;
    });
    gExecVIFlags5.store([](VirtualInstrument const*) { return kVIFlag5Disposing; });
    std::string const name = "A.vi";
    for (bool byName : {false, true}) {
        ExecPostedProcPB* const pb = byName ? Open(nullptr, &name) : Open(m_path);
        // Held by path, let through by name, although both ask for A.vi: the filter has to look at
        // the by-name word and not only at the VI.
        EXPECT_EQ(ExecPostedProcRec::HandlerFilter(pb->record), !byName) << byName;
        ExecPostedProcRec::ReleasePB(pb->record);
    }
    // Installing null under the same number and name undoes the installation above, so later tests
    // don't find this procedure.
    EXPECT_EQ(InstallOnePostedProc(3, "GetVIRefEventProc", nullptr), mgNoErr);
}

// Close Reference: the class picks the release; a VI reference first loses
// its run-done flag, and its result is kept only while the block is still
// its caller's.
TEST_F(VIRefNodesTest, CloseReferenceReleasesThroughTheClassesServer) {
    gVIRefRelease.store(FakeRelease<0>);
    gProjRefRelease.store(FakeRelease<1>);
    gZBTargetRefRelease.store(FakeRelease<2>);
    gZBAppRefRelease.store(FakeRelease<3>);
    gZBObjRefRelease.store(FakeRelease<4>);
    gVIRefClearFlags.store(FakeClearFlags);
    // Stands in for the project's own class check: only 200 counts as a project class, and the
    // other classes in the table must get past it to their own release.
    gIsProjRefClass.store([](int32_t classId) { return classId == 200; });
    // Classes 2, 200, 91 and 1 each have a release of their own, and 3 goes to the one for
    // objects. Only the VI class has a call before the release: 67108864 is 0x4000000, a single
    // flag bit.
    struct Case {
        int32_t classId;
        std::vector<std::string> calls;
    } const cases[] = {
        {2, {"clear:12:67108864", "0:2:12"}},
        {200, {"1:200:12"}},
        {91, {"2:91:12"}},
        {1, {"3:1:12"}},
        {3, {"4:3:12"}},
    };
    // An error rather than 0, so that the result word shows the release's answer was really passed
    // on.
    gServer.answer = 66;
    for (Case const& c : cases) {
        gServer.calls.clear();
        ExecPostedProcPB* const pb = Block(ReleaseVIRefEventProc);
        m_words[kClass] = static_cast<uintptr_t>(c.classId);
        m_words[kRef] = 12;
        EXPECT_EQ(ReleaseVIRefEventProc(pb), 0);
        EXPECT_EQ(gServer.calls, c.calls) << c.classId;
        EXPECT_EQ(m_words[kResult], 66u) << c.classId;
        ExecPostedProcRec::ReleasePB(pb->record);
    }
}

TEST_F(VIRefNodesTest, ClosingTheCallersOwnInstanceWritesNothingMore) {
    gVIRefRelease.store(FakeRelease<0>);
    gZBObjRefRelease.store(FakeRelease<4>);
    gServer.answer = 66;
    gServer.endsCaller = true;
    for (int32_t classId : {2, 3}) {
        ExecPostedProcPB* const pb = Block(ReleaseVIRefEventProc);
        // The fake release gets only a class and a refnum, so the record must be put here for it
        // to end the caller.
        gServer.record = pb->record;
        m_words[kClass] = static_cast<uintptr_t>(classId);
        m_words[kRef] = 12;
        EXPECT_EQ(ReleaseVIRefEventProc(pb), 0);
        // For a VI reference the block is checked again after the release, so 66 is not written
        // and the word stays 0. For class 3 there is no such check and the 66 is stored.
        EXPECT_EQ(m_words[kResult], classId == 2 ? 0u : 66u) << classId;
        ExecPostedProcRec::ReleasePB(pb->record);
    }
}

TEST_F(VIRefNodesTest, CloseReferenceWithoutTheServerAndOnAnInvalidBlock) {
    // An empty hook gives 53, the same result as an open without its server.
    gZBObjRefRelease.store(nullptr);
    ExecPostedProcPB* pb = Block(ReleaseVIRefEventProc);
    m_words[kClass] = 3;
    EXPECT_EQ(ReleaseVIRefEventProc(pb), 0);
    EXPECT_EQ(m_words[kResult], 53u);
    ExecPostedProcRec::ReleasePB(pb->record);

    // The release is back in its slot, so the empty call list below shows that the aborted block
    // stopped the call, not a missing hook.
    gZBObjRefRelease.store(FakeRelease<4>);
    pb = Block(ReleaseVIRefEventProc);
    m_words[kClass] = 3;
    AbortCaller();
    EXPECT_EQ(ReleaseVIRefEventProc(pb), 0);
    EXPECT_TRUE(gServer.calls.empty());
    EXPECT_EQ(m_words[kResult], 0u);
    ExecPostedProcRec::ReleasePB(pb->record);
}

}  // namespace ZB_FILE_LOCAL
