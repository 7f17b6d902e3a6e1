// What a load takes from and leaves in its surroundings: the context's
// state, the load flags, the template mode, the file's time and lock, the
// load trace and the status lines, the clone names, the data space's
// no-code flag, and the memory of a load that fails after its data space
// was made.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/diag/LoadTracer.h"
#include "manager/files/SpecialFolders.h"
#include "manager/resfile/ResourceManager.h"
#include "panel/load/VIFileDate.h"
#include "panel/load/VILoadFixture.h"
#include "panel/load/VIOpenByPath.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

using LoadStateTest = VILoadTest;

// The extension table: ".vi" VIs, ".zvt" VI templates.
UHandle Extensions() {
    // The 28 bytes are a four-byte head ending in 2, one for each extension, and two groups of 12
    // (4 + 2 * 12 = 28). In a group the type stands at offset 4 and the extension at offset 8,
    // hence 8 and 12, then 20 and 24. Bytes not written stay zero, so "vi" is followed by two
    // zeros and "zvt" by one.
    unsigned char bytes[28] = {0, 0, 0, 2};
    std::memcpy(bytes + 8, "ZBIN", 4);
    std::memcpy(bytes + 12, "vi", 2);
    std::memcpy(bytes + 20, "sVIN", 4);
    std::memcpy(bytes + 24, "zvt", 3);
    UHandle h = DSNewHandle(sizeof bytes);
    std::memcpy(*h, bytes, sizeof bytes);
    return h;
}

// At namespace scope because the hook lambdas capture nothing and can reach only globals.
std::vector<int32_t> gModesSet;
int32_t gMode = 0;

// The template mode as the shell keeps it, each value set noted.
class TemplateModeScope {
public:
    // The starting mode is put straight into gMode, not through the hook, so gModesSet holds only
    // what the code under test sets: {1, 0} and not {0, 1, 0}.
    explicit TemplateModeScope(int32_t mode) {
        gMode = mode;
        gModesSet.clear();
        gVILoadHooks.getTemplateMode.store([] { return gMode; });
        gVILoadHooks.setTemplateMode.store([](int32_t m) {
            gModesSet.push_back(m);
            gMode = m;
        });
        SetRezExtensions(Extensions(), nullptr);
    }
    // The table and both hooks go back to null, not to what they were before, so two of these
    // scopes must not overlap: the end of the inner one would unhook the outer.
    ~TemplateModeScope() {
        SetRezExtensions(nullptr, nullptr);
        gVILoadHooks.getTemplateMode.store(nullptr);
        gVILoadHooks.setTemplateMode.store(nullptr);
    }
    // A copy's destructor would take the hooks away while the first scope still needs them.
    TemplateModeScope(TemplateModeScope const&) = delete;
    TemplateModeScope& operator=(TemplateModeScope const&) = delete;
};

std::vector<std::string> gStatusLines;
// Stands in for the loader's status printer. It takes exactly two pointers off the argument list,
// a C string and then a length-prefixed string, whatever the format says. A status line with other
// leading arguments would be misread here, so a change of those arguments has to be made here too.
void CaptureStatus(char const* format, ...) {
    va_list args;
    va_start(args, format);
    char const* const name = va_arg(args, char const*);
    unsigned char const* const context = va_arg(args, unsigned char const*);
    va_end(args);
    // Only the presence of the name is noted, so the lines of a VI and its subVI come out equal.
    // The context's first byte is its length: 5 followed by "alpha" gives "alpha".
    gStatusLines.push_back(std::string(format) + "|" + (name ? "name" : "") + "|" +
                           std::string(reinterpret_cast<char const*>(context + 1), context[0]));
}

// Read as binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(std::string const& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(LoadStateTest, AContextBeingDestroyedTakesNoVI) {
    // The mark covers the load alone and is taken off before the checks, so the context is back to
    // normal when the fixture tears it down.
    A()->MarkNoAppRefs(0);
    testing::internal::CaptureStderr();
    Result const r = Load("quit.vi");
    std::string const err = testing::internal::GetCapturedStderr();
    A()->UnmarkNoAppRefs(0);
    EXPECT_EQ(r.vi, nullptr);
    EXPECT_EQ(r.err, 42);
    EXPECT_TRUE(r.closed);
    EXPECT_TRUE(m_reports.contains("You cannot load an instrument into a context that is being destroyed."));
    // 0x17 is 23, which LoadErrorToMgErr turns into 2 (see VILoadErrorsTest), yet this load
    // answers 42: the error returned here is not simply the mapped load error.
    EXPECT_TRUE(m_reports.contains("gZBLoadErrorCode= 0x17,"));
    EXPECT_NE(err.find("can't load VI \"/c/v/quit.vi\", error 42"), std::string::npos) << err;
    EXPECT_EQ(TestSetCount(A()), 0);
}

// quit.vi with the VI type of its save record changed, loaded without code.
TEST_F(LoadStateTest, WithoutCodeOnlyStandardFilesLoad) {
    // The type 0 loads as well as 2, and both come back as kStandardVI; 6 and 4 are refused.
    struct Case {
        int16_t fileType;
        bool loads;
    } const cases[] = {{2, true}, {0, true}, {6, false}, {4, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fileType);
        Place("quit.vi");
        OwnedPath p = EnginePath("/c/v/quit.vi");
        RsrcFile_t* file = nullptr;
        ASSERT_EQ(ROpenFile(p.get(), 0, &file, nullptr, nullptr), mgNoErr);
        // The record is changed in the handle the open file gave out, and the same open file then
        // goes to the load, which so sees the change. The type is a 16-bit big-endian value at
        // offset 34: type 6 is written as the bytes 0 and 6.
        UHandle record = nullptr;
        ASSERT_EQ(RGet(file, FourCharCode("ZBSR"), 0, &record), mgNoErr);
        (*record)[34] = 0;
        (*record)[35] = uint8_t(c.fileType);
        testing::internal::CaptureStderr();
        Result const r = LoadOpen("quit.vi", file, kLoadWithoutCode);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.vi != nullptr, c.loads);
        if (!r.vi) {
            EXPECT_TRUE(m_reports.contains("gZBLoadErrorCode= 0x8,"));
            EXPECT_EQ(r.err, 1124);
            continue;
        }
        EXPECT_EQ(r.vi->GetVIType(), VirtualInstrument::kStandardVI);
        EXPECT_EQ(r.vi->GetCodeHandle(), nullptr);
        EXPECT_EQ(r.vi->GetDataBlock()->Life().noCode, 1) << "the data space knows it has no code";
        // The data space's link object is found through the VI, so it must go before the VI's own.
        // The list is then cleared, so that the teardown does not meet a VI already removed.
        if (DSLinkObj* const ds = FindDSLinkObj(r.vi->GetDataBlock()))
            ds->RemoveRecurse();
        r.vi->GetLinkObj()->RemoveRecurse();
        m_loaded.clear();
    }
    // The counterpart: the same file loaded with its code has the data space's flag at 0, so the 1
    // above comes from the load flag.
    Result const coded = Load("quit.vi");
    ASSERT_NE(coded.vi, nullptr);
    EXPECT_EQ(coded.vi->GetDataBlock()->Life().noCode, 0);
}

// The data space is made before the code is read: its link object and the
// VI's go with the failed load, and a second load of another file still
// finds the context empty.
TEST_F(LoadStateTest, AProcessorOtherThanThisOnesLeavesNothingBehind) {
    testing::internal::CaptureStderr();
    Result const r = Load("bad/powe.vi");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.vi, nullptr);
    EXPECT_EQ(r.err, 1124);
    EXPECT_TRUE(r.closed);
    // 0x16 is 22, which LoadErrorToMgErr maps to the 1124 above.
    EXPECT_TRUE(m_reports.contains("gZBLoadErrorCode= 0x16,"));
    EXPECT_EQ(TestSetCount(A()), 0);
    // The count of the test set speaks for VIs only, since a good load adds one to it. A data
    // space's link object left behind would show only in the list of all link objects.
    EXPECT_TRUE(AllLinkObjs().empty()) << "the VI and its data space's link object removed";
    Result const next = Load("quit.vi");
    ASSERT_NE(next.vi, nullptr);
    EXPECT_EQ(TestSetCount(A()), 1);
}

// quit.vi as the template t.zvt.
class TemplateLoadTest : public VILoadTest {
protected:
    // The base comes first, because it prepares the box the file is copied into. The file gets the
    // type that Extensions pairs with "zvt", so name and type agree. A failed assertion here keeps
    // the test body from running.
    void SetUp() override {
        VILoadTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(ZB_LOAD_FIXTURE_DIR) / "quit.vi", m_box.Host("/c/v/t.zvt"),
                                   std::filesystem::copy_options::overwrite_existing);
        OwnedPath p = EnginePath("/c/v/t.zvt");
        ASSERT_EQ(RSetResFileType(p.get(), FourCharCode("sVIN"), FourCharCode("ZMBL")), mgNoErr);
    }
};

TEST_F(TemplateLoadTest, OpeningATemplateSetsTheModeForTheCallOnly) {
    TemplateModeScope const mode(0);
    OwnedPath owned = EnginePath("/c/v/t.zvt");
    // OpenInstrument takes the path over and nulls the pointer, so the owner has to let go of it
    // first; otherwise the path would have two owners.
    Path_t** path = owned.release();
    VirtualInstrument* vi = nullptr;
    ASSERT_EQ(A()->OpenInstrument(&path, &vi, kOpenNeverRun, nullptr), mgNoErr);
    ASSERT_NE(vi, nullptr);
    // This VI did not come through the fixture's Load, so it is listed by hand for the teardown.
    m_loaded.push_back(vi);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(gModesSet, (std::vector<int32_t>{1, 0})) << "1 for the call, 0 again at its end";
    EXPECT_TRUE(vi->IsTemplate());
}

// In template-open mode a template is marked so and is never locked.
TEST_F(TemplateLoadTest, TheTemplateOpenModeMarksTheVIAndLeavesItUnlocked) {
    // Both cases ask for a lock with the same load flags. Mode 0 grants it; mode 3 sets 0x1000
    // instead and leaves the lock off.
    struct Case {
        int32_t mode;
        uint32_t flags4;
        bool locked;
    } const cases[] = {{0, 0, true}, {3, 0x1000, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        TemplateModeScope const mode(c.mode);
        Result const r = LoadOpen("t.zvt", OpenPath("/c/v/t.zvt"), kLoadGivenLock | kLoadLockValue);
        ASSERT_NE(r.vi, nullptr);
        EXPECT_TRUE(r.vi->IsTemplate()) << "its name has a template's extension";
        EXPECT_EQ(r.vi->GetVIFlags4() & 0x1000, c.flags4);
        EXPECT_EQ((r.vi->GetVIFlags2() & kVIFlag2Locked) != 0, c.locked);
        // The qualified calls run the base fixture's versions only, so the VI of one mode is gone
        // before the next mode loads. The SetUp after the last case leaves a fixture for the
        // framework's own TearDown to undo.
        VILoadTest::TearDown();
        m_loaded.clear();
        VILoadTest::SetUp();
    }
}

TEST_F(LoadStateTest, TheFilesTimeAndLock) {
    Place("quit.vi");
    OwnedPath p = EnginePath("/c/v/quit.vi");
    // The expected time is read through the same resource manager, so both sides of the comparison
    // have one unit. Zero is ruled out, as it is also the value the variable started with.
    uint32_t fileTime = 0;
    int32_t readOnly = 0;
    ASSERT_EQ(RGetModDate(p.get(), nullptr, &fileTime, &readOnly), mgNoErr);
    ASSERT_NE(fileTime, 0u);
    // Without kLoadGivenLock the file's permission decides. With it the permission is ignored and
    // kLoadLockValue alone decides, so a read-only file can load unlocked and a writable one
    // locked.
    struct Case {
        char const* what;
        uint32_t flags;
        bool readOnlyFile;
        bool locked;
    } const cases[] = {
        {"a writable file", 0, false, false},
        {"a read-only file", 0, true, true},
        {"the lock given: unlocked", kLoadGivenLock, true, false},
        {"the lock given: locked", kLoadGivenLock | kLoadLockValue, false, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the file is opened for the load. Changing permissions does not touch the
        // modification time, so fileTime holds for every case.
        std::filesystem::permissions(m_box.Host("/c/v/quit.vi"),
                                     c.readOnlyFile ? std::filesystem::perms::owner_read
                                                    : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        Result const r = LoadOpen("quit.vi", OpenPath("/c/v/quit.vi"), c.flags);
        ASSERT_NE(r.vi, nullptr);
        EXPECT_EQ(r.vi->GetFileModTime(), fileTime);
        EXPECT_EQ((r.vi->GetVIFlags2() & kVIFlag2Locked) != 0, c.locked);
        if (DSLinkObj* const ds = FindDSLinkObj(r.vi->GetDataBlock()))
            ds->RemoveRecurse();
        r.vi->GetLinkObj()->RemoveRecurse();
        m_loaded.clear();
    }
    // The last cases changed the permissions, so the owner's rights are given back before the box
    // is cleared.
    std::filesystem::permissions(m_box.Host("/c/v/quit.vi"), std::filesystem::perms::owner_all);
    // Starting from 7 tells an output left alone from one set to 0.
    uint32_t none = 7;
    int32_t lock = 7;
    LinkIdentity const unnamed(PStrBytes("x.vi").data(), A(), nullptr, LinkIdentity::kNotArchiveMember);
    EXPECT_EQ(GetVIFileModDate(&none, unnamed, nullptr, &lock), mgNoErr);
    EXPECT_EQ(none, 7u) << "no path: nothing changed";
}

TEST_F(LoadStateTest, TheTraceHoldsTheFourMarkersInOrder) {
    Place("sub.vi");
    gLoadTracer.Open(LoadTracer::kFileName);
    Result const r = Load("main.vi");
    // Closed before the assertion, which may leave the test, and before the trace is read back.
    gLoadTracer.Close();
    ASSERT_NE(r.vi, nullptr);
    // Load lists only the VI it returns. The subVI heads the test set and is put ahead of main, in
    // the set's own order.
    m_loaded.insert(m_loaded.begin(), TestSetHead(A()));
    std::string const trace = ReadAll(m_box.Host("/c/tmp/LoadTrace.txt"));
    // Lines "File:\t<path>\tPhase:\t<phase>\t...": the phase and the file's name.
    std::vector<std::string> phases;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        // A trace line splits into "File:", the path, "Phase:" and the phase; anything with fewer
        // cells is passed over. With the path /c/v/sub.vi and the phase StartLoad the result is
        // "StartLoad sub". A path without a slash is kept whole, since npos + 1 is 0.
        if (fields.size() < 4)
            continue;
        std::string const file = fields[1].substr(fields[1].rfind('/') + 1);
        phases.push_back(fields[3] + " " + file.substr(0, file.find('.')));
    }
    // Four markers for each VI, with all of sub's between main's "LoadSubVIs" and "Done
    // LoadSubVIs": a subVI is finished before its caller goes on.
    EXPECT_EQ(phases, (std::vector<std::string>{"StartLoad main", "LoadSubVIs main", "StartLoad sub", "LoadSubVIs sub",
                                                "Done LoadSubVIs sub", "Done Load sub", "Done LoadSubVIs main",
                                                "Done Load main"}))
        << trace;
}

TEST_F(LoadStateTest, StatusLinesOnlyWhileItemsAreLogged) {
    TestConfig config;
    SetLoadStatusPrintf(CaptureStatus);
    gStatusLines.clear();
    // The printer is already installed here, so the silence is due to the missing setting and not
    // to a missing hook.
    Result const quiet = Load("quit.vi");
    ASSERT_NE(quiet.vi, nullptr);
    EXPECT_TRUE(gStatusLines.empty());
    config.SetLong("numStatusItemsToLog", 5);
    Place("sub.vi");
    Result const r = Load("main.vi");
    ASSERT_NE(r.vi, nullptr);
    ASSERT_NE(KeepSubVI("sub.vi"), nullptr);
    SetLoadStatusPrintf(nullptr);
    EXPECT_EQ(gStatusLines, (std::vector<std::string>{"Loading: %H (%p) %z|name|alpha", "Loading: %H (%p) %z|name|alpha"}))
        << "main and then its subVI";
}

TEST_F(LoadStateTest, TheReentrantSubVIKeepsItsCloneNames) {
    Place("sub-reentrant.vi");
    Result const r = Load("main-reentrant.vi");
    ASSERT_NE(r.vi, nullptr);
    VirtualInstrument* const sub = TestSetHead(A());
    // Had the subVI not been loaded, the head of the set would be main itself, and the checks
    // below would look at the wrong VI.
    ASSERT_NE(sub, r.vi);
    m_loaded.insert(m_loaded.begin(), sub);
    EXPECT_NE(sub->GetCloneNameMap(), nullptr) << "read from its 'CLNM'";
    EXPECT_EQ(r.vi->GetCloneNameMap(), nullptr);
}

}  // namespace ZB_FILE_LOCAL
