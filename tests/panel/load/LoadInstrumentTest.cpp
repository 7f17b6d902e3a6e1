// The loader over the generator's VI files: the versions it accepts, the
// damaged files it refuses (with the file closed and the VI gone), and the
// VIs it makes, their code bound to their data spaces.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "FixGen.h"
#include "FixVI.h"
#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "exec/code/CodeBlock.h"
#include "exec/dataspace/DataSpace.h"
#include "fixtures/TestVIs.h"
#include "linker/LinkerServices.h"
#include "linker/base/LoadState.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/refs/LinkerRefTypes.h"
#include "linker/registry/LinkRefTypes.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/app/ZBCodeABI.h"
#include "panel/load/LoadInstrument.h"
#include "panel/load/PanelLoadServices.h"
#include "panel/load/VIFileFixture.h"
#include "panel/load/VILoadFixture.h"
#include "panel/load/VILoadErrors.h"
#include "panel/load/VIOpenByPath.h"
#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

using LoadInstrumentTest = VILoadTest;

// One report to a line, for the failure messages. A message streamed into an assertion is built
// only when the assertion fails, so this costs a passing test nothing.
std::string Texts(CapturedReports const& reports) {
    std::string out;
    for (CapturedReport const& r : reports.all())
        out += r.text + "\n";
    return out;
}

TEST_F(LoadInstrumentTest, VersionsAndDamagedFilesGiveTheirErrors) {
    // The load error alone does not settle the error returned: 0x11 goes with 1124 for the first
    // file that has it and with 74 for the second. The others agree with LoadErrorToMgErr where
    // VILoadErrorsTest covers them, as 0xa, which is 10, with 1126 and 0x24, which is 36, with
    // 1124.
    struct Case {
        char const* fixture;
        MgErr err;
        char const* loadError;  // hexadecimal, as the report writes it; "" for a load
    } const cases[] = {
        {"quit.vi", mgNoErr, ""},
        {"bad/version-8208003-vers4.vi", mgNoErr, ""},
        {"bad/version-8207fff.vi", 1126, "a"},
        {"bad/version-7500000.vi", 1124, "24"},
        {"bad/version-8208003.vi", 1125, "9"},
        {"bad/no-livi.vi", 1124, "11"},
        {"bad/no-conp.vi", 1124, "c"},
        {"bad/powe.vi", 1124, "16"},
        {"bad/corrupt-dfds.vi", 74, "f"},
        {"bad/unknown-link.vi", 74, "11"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fixture);
        // Taken anew for each case, because the VIs that load stay in the context: after the first
        // two cases a refused load must leave the count at two more than at the start, not at
        // zero.
        int32_t const before = TestSetCount(A());
        // Made inside the loop, so a report found below comes from this case's load and not from
        // an earlier one.
        CapturedReports reports;
        // An outer load's values, which this one must leave as they were.
        gZBLoadErrorCode = 0x55;
        gZBLoadSilentExit = 3;
        testing::internal::CaptureStderr();
        Result const r = Load(c.fixture);
        std::string const err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(r.closed) << "the loader closes the file it was given";
        EXPECT_EQ(gZBLoadErrorCode, 0x55) << "restored on exit";
        EXPECT_EQ(gZBLoadSilentExit, 3);
        // Cleared before the first assertion that can leave the test, so the made-up values do not
        // reach the next case or the next test.
        gZBLoadErrorCode = 0;
        gZBLoadSilentExit = 0;
        if (!*c.loadError) {
            ASSERT_NE(r.vi, nullptr) << Texts(reports);
            EXPECT_EQ(r.err, mgNoErr);
            EXPECT_EQ(TestSetCount(A()), before + 1);
            // A load that succeeds writes nothing to stderr; the "can't load VI" line belongs to
            // failures.
            EXPECT_TRUE(err.empty()) << err;
            continue;
        }
        EXPECT_EQ(r.vi, nullptr);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(TestSetCount(A()), before) << "nothing left in the context";
        // The comma closes the number: without it a search for 0xa would also find 0xa5.
        EXPECT_TRUE(reports.contains(std::string("gZBLoadErrorCode= 0x") + c.loadError + ",")) << c.loadError;
        // The file is expected under its bare name, so "bad/no-livi.vi" is reported as
        // /c/v/no-livi.vi.
        std::string const name = std::filesystem::path(c.fixture).filename().string();
        EXPECT_NE(err.find("can't load VI \"/c/v/" + name + "\", error " + std::to_string(c.err)), std::string::npos)
            << err;
    }
}

TEST_F(LoadInstrumentTest, AMissingOrShortSaveRecordIsNoVI) {
    // Both cases report load error 0xa, which is 10 and would map to 1126. The test wants any
    // other error, which shows that the mapping did not replace the one the lookup gave.
    struct Case {
        char const* what;
        bool write;
        size_t size;
        MgErr notErr;
    } const cases[] = {
        {"no 'ZBSR'", false, 0, 1126},
        {"111 bytes", true, 111, 1126},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        RsrcFile_t* file = nullptr;
        if (c.write) {
            // The record carries the engine's own version, so the version gives no reason to
            // refuse it and its 111 bytes do.
            WriteResFile("/c/v/short.vi", {{FourCharCode("ZBSR"), 0, SaveRecord(kZBEngineVersion, c.size)}});
            file = OpenPath("/c/v/short.vi");
        } else {
            file = Open("bad/no-zbsr.vi");
        }
        CapturedReports reports;
        testing::internal::CaptureStderr();
        Result const r = LoadOpen(c.write ? "short.vi" : "no-zbsr.vi", file);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.vi, nullptr);
        EXPECT_NE(r.err, mgNoErr);
        EXPECT_NE(r.err, c.notErr) << "the lookup's error is kept";
        EXPECT_TRUE(r.closed);
        EXPECT_TRUE(reports.contains("gZBLoadErrorCode= 0xa,"));
    }
}

TEST_F(LoadInstrumentTest, ALoadedVIHasItsCodeBoundAtTheBlocksAddress) {
    Result const r = Load("quit.vi");
    ASSERT_NE(r.vi, nullptr);
    UHandle const code = r.vi->GetCodeHandle();
    ASSERT_NE(code, nullptr);
    DataSpace* const ds = r.vi->GetDataBlock();
    ASSERT_NE(ds, nullptr);
    int32_t size = 0;
    // The code's address is taken as CodeBlockOf reports it, not from the handle, and the data
    // space's header must hold that same address.
    uint8_t* const block = CodeBlockOf(code, &size);
    EXPECT_EQ(ds->Header()->codeBase, reinterpret_cast<uintptr_t>(block));
    CodeWord vi = 0;
    // The word is copied out because the block is plain bytes; a word's index times its size gives
    // its byte offset.
    std::memcpy(&vi, block + kCodeVIWord * sizeof(CodeWord), sizeof vi);
    EXPECT_EQ(vi, reinterpret_cast<CodeWord>(r.vi)) << "the block names its VI";
    EXPECT_NE(r.vi->GetLinkObj(), nullptr);
    // Any other value would mean that the load took protection it did not give back, or gave back
    // more than it took.
    EXPECT_EQ(r.vi->GetPurgeProtection(), 0) << "the load's protection given back";
}

TEST_F(LoadInstrumentTest, MainLoadsSubFirstAndItsCallSiteHoldsSubsDataSpace) {
    // The subVI has to be in place before main is loaded, since main's load looks for it; the two
    // together raise the count by 2.
    Place("sub.vi");
    int32_t const before = TestSetCount(A());
    CapturedReports reports;
    Result const r = Load("main.vi");
    ASSERT_NE(r.vi, nullptr);
    ASSERT_EQ(TestSetCount(A()), before + 2) << Texts(reports);
    VirtualInstrument* const first = TestSetHead(A());
    ASSERT_NE(first, nullptr);
    // Load lists only main, so the subVI is added here for the teardown to remove as well.
    m_loaded.insert(m_loaded.begin(), first);
    // The simple name is length-prefixed: its first byte is 6 for "sub.vi" and the characters
    // start at the second.
    std::string const firstName(reinterpret_cast<char const*>(first->Identity().GetSimpleName() + 1),
                                first->Identity().GetSimpleName()[0]);
    EXPECT_EQ(firstName, "sub.vi") << "depth-first: the subVI is ready before its caller";
    EXPECT_EQ(first->NextInTestSet(), r.vi);
    EXPECT_EQ(r.vi->GetVIFlags() & 0x4, 0u) << "no bad reference";
    // The offset of the call site is computed from the generator's own description of main, so the
    // test follows a change of that layout instead of relying on a fixed number.
    FixLayout layout;
    std::unique_ptr<DSTM> built;
    ASSERT_EQ(FixTypeMap(MainVI(), &built, &layout), mgNoErr);
    auto const* site = reinterpret_cast<SubVICallSite const*>(r.vi->GetDataBlock()->Data() + layout.Offset("call"));
    EXPECT_EQ(site->dataSpace, first->GetDataBlock());
}

// The test contexts have no execution behaviour: a VI asked to run answers
// 1000, one that is not run 0.
TEST_F(LoadInstrumentTest, OpenInstrumentRunsAsTheFlagsAndTheVISay) {
    Place("sub.vi");
    Place("main.vi");
    // kOpenNeverRun wins over the other flags given with it. kOpenIgnoreRunWhenOpened silences
    // only the VI's own wish to run, so together with kOpenRun the VI is still asked to run and
    // 1000 comes back.
    struct Case {
        int32_t flags;
        MgErr err;
    } const cases[] = {
        {12, 1000},
        {12 | kOpenNeverRun, mgNoErr},
        {0, 1000},  // main.vi says run when opened
        {kOpenIgnoreRunWhenOpened, mgNoErr},
        {kOpenIgnoreRunWhenOpened | kOpenRun, 1000},
    };
    VirtualInstrument* main = nullptr;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.flags);
        OwnedPath owned = EnginePath("/c/v/main.vi");
        // A new path for each call, because each call takes its path over, also when it answers
        // 1000.
        Path_t** path = owned.release();
        VirtualInstrument* vi = nullptr;
        CapturedReports reports;
        EXPECT_EQ(A()->OpenInstrument(&path, &vi, c.flags, nullptr), c.err);
        EXPECT_EQ(path, nullptr) << "the path is taken over";
        // The VI is handed out even with the error 1000: the opening succeeded and only the run
        // did not.
        ASSERT_NE(vi, nullptr);
        // The first case alone loads from disk. The later ones get the same VI back, and listing
        // it again would have the teardown meet it twice.
        if (!main) {
            main = vi;
            m_loaded.push_back(TestSetHead(A()));
            m_loaded.push_back(main);
        }
        EXPECT_EQ(vi, main) << "opened once";
        EXPECT_EQ(reports.contains("Missing Execution Interface!!"), c.err == 1000);
    }
    OwnedPath byName = EnginePath("main.vi");
    Path_t** relative = byName.release();
    VirtualInstrument* named = nullptr;
    EXPECT_EQ(A()->OpenInstrument(&relative, &named, kOpenNeverRun, nullptr), mgNoErr);
    EXPECT_EQ(relative, nullptr);
    EXPECT_EQ(named, main) << "a relative path opens by name";
    // A missing path answers 1 and clears the output, which still held main from the call before.
    EXPECT_EQ(A()->OpenInstrument(nullptr, &named, 0, nullptr), 1);
    EXPECT_EQ(named, nullptr);
}

// quit.vi loaded with its save record changed by edit before the load; the
// VI is removed again by unload.
class SaveRecordLoadTest : public VILoadTest {
protected:
    // The edit works on a copy of the record, which then goes back into the handle of the file
    // that is still open; the load reads it from there. The handle keeps its size, so an edit may
    // change bytes but must not make the vector longer.
    Result LoadEdited(std::function<void(Bytes*)> const& edit, uint32_t flags = 0) {
        Place("quit.vi");
        OwnedPath p = EnginePath("/c/v/quit.vi");
        RsrcFile_t* file = nullptr;
        EXPECT_EQ(ROpenFile(p.get(), 0, &file, nullptr, nullptr), mgNoErr);
        UHandle record = nullptr;
        EXPECT_EQ(RGet(file, FourCharCode("ZBSR"), 0, &record), mgNoErr);
        // Without a record the loader never gets the file, so it is closed here, and the result
        // says so.
        if (!record) {
            RCloseFile(file);
            return {nullptr, fnfErr, true};
        }
        Bytes bytes(*record, *record + DSGetHandleSize(record));
        edit(&bytes);
        std::memcpy(*record, bytes.data(), bytes.size());
        return LoadOpen("quit.vi", file, flags);
    }
    // Needs a loaded VI. The data space's link object goes first, as it is reached through the VI.
    // Calling this after each case lets the next one load quit.vi afresh and not find the old one
    // in memory.
    void Unload(Result const& r) {
        if (VILinkObj* const obj = r.vi->GetLinkObj()) {
            if (DSLinkObj* const ds = FindDSLinkObj(r.vi->GetDataBlock()))
                ds->RemoveRecurse();
            obj->RemoveRecurse();
        }
        m_loaded.clear();
    }
};

// quit.vi with its save record's flag word, instrState and priority
// changed before the load.
TEST_F(SaveRecordLoadTest, PrioritiesAndTheSubroutinesDebugBit) {
    // With the flag 0x20000 the saved priority 2 gives way to 5 and the saved system 0 to -1.
    // Without it 7 comes back as 4, while 3 is kept. The debug bit 0x200 is taken off, and
    // reported, only where it was saved.
    struct Case {
        char const* what;
        uint32_t viFlags;
        uint32_t instrState;
        int16_t priority;
        int16_t loadedPriority;
        int32_t loadedSystem;
        bool fixReport;
    } const cases[] = {
        {"a subroutine VI", 0x20000, 0x200, 2, 5, -1, true},
        {"priority 7", 0, 0, 7, 4, 0, false},
        {"priority 3", 0, 0, 3, 3, 0, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedReports reports;
        Result const r = LoadEdited([&](Bytes* bytes) {
            Put32(*bytes, 4, c.viFlags);
            Put32(*bytes, 24, c.instrState);
            // One word holds two 16-bit fields, the priority above and the VI type below: priority
            // 7 gives 0x00070002. The type stays 2, a standard VI.
            Put32(*bytes, 32, uint32_t(uint16_t(c.priority)) << 16 | 2);
            Put32(*bytes, 36, 0);
        });
        ASSERT_NE(r.vi, nullptr) << Texts(reports);
        EXPECT_EQ(r.vi->GetPriority(), c.loadedPriority);
        EXPECT_EQ(r.vi->GetPrefExecSystem(), c.loadedSystem);
        EXPECT_EQ(r.vi->GetVIInstrState() & 0x200, 0u);
        EXPECT_EQ(reports.contains("Fixing instrState, remove viDebugCapable from subroutine VI"), c.fixReport);
        Unload(r);
    }
}

// A saved reentrant VI (0x20) comes back with its reentrancy switched off
// for the moment (0x1000000), until it is restored; a remote-panel client
// (load flag 0x4000) comes back with neither.
TEST_F(SaveRecordLoadTest, TheReentrancyBitsFollowTheRemotePanelClientFlag) {
    // Without the client flag either saved bit, or both, comes back as 0x1000000 alone; with it
    // every combination comes back as 0.
    struct Case {
        uint32_t loadFlags;
        uint32_t saved;   // of 0x1000020
        uint32_t loaded;  // of 0x1000020
    } const cases[] = {
        {0, 0, 0},
        {0, 0x20, 0x1000000},
        {0, 0x1000000, 0x1000000},
        {0, 0x1000020, 0x1000000},
        {kLoadRemotePanelClient, 0, 0},
        {kLoadRemotePanelClient, 0x20, 0},
        {kLoadRemotePanelClient, 0x1000000, 0},
        {kLoadRemotePanelClient, 0x1000020, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags " << c.loadFlags << " saved " << c.saved);
        CapturedReports reports;
        Result const r = LoadEdited(
            [&](Bytes* bytes) {
                // Bytes 4 to 7 hold the flag word, highest byte first: 01 00 00 20 reads as
                // 0x1000020. Only the two bits under test are replaced and the others keep their
                // saved values, so the VI is otherwise the one in the file.
                uint32_t const f1 = (uint32_t((*bytes)[4]) << 24) | (uint32_t((*bytes)[5]) << 16) |
                                    (uint32_t((*bytes)[6]) << 8) | (*bytes)[7];
                Put32(*bytes, 4, (f1 & ~0x1000020u) | c.saved);
            },
            c.loadFlags);
        ASSERT_NE(r.vi, nullptr) << Texts(reports);
        EXPECT_EQ(r.vi->GetVIFlags() & 0x1000020u, c.loaded);
        Unload(r);
    }
}

// The first flag word's 0x2000 refuses VI-server calls (1044): a local VI
// loads without it, and with 0x200.
TEST_F(LoadInstrumentTest, ALocalVILoadsWithoutTheFlagThatRefusesVIServerCalls) {
    Result const r = Load("quit.vi", 0);
    ASSERT_NE(r.vi, nullptr);
    // One comparison checks both bits: the mask 0x2200 keeps 0x2000 and 0x200, and a result of
    // 0x200 means the first is clear and the second set.
    EXPECT_EQ(r.vi->GetVIFlags() & 0x2200u, 0x200u);
}

TEST_F(LoadInstrumentTest, WithoutCodeAStandardFileLoadsAsAStandardVIWithoutCode) {
    Result const r = Load("quit.vi", kLoadWithoutCode);
    ASSERT_NE(r.vi, nullptr);
    EXPECT_EQ(r.vi->GetCodeHandle(), nullptr);
    EXPECT_EQ(r.vi->GetVIType(), VirtualInstrument::kStandardVI);
}

// Data-log records handed out by the shell's hook, counted.
class DataLogRecordLoadTest : public VILoadTest {
protected:
    // The counters are static because the hooks are lambdas without captures. Static values
    // outlive a test, so they are set back here each time.
    void SetUp() override {
        VILoadTest::SetUp();
        s_made = s_released = 0;
        s_fail = false;
        // The records serve only as distinct addresses; after eight they are used again. A refused
        // request is not counted, so it needs no release to balance.
        GetVILifeHooks().createDatalogRec.store([]() -> void* {
            if (s_fail)
                return nullptr;
            return &s_records[s_made++ % 8];
        });
        GetVILifeHooks().releaseDatalogRec.store([](void*) { ++s_released; });
    }
    // The base's teardown comes first because it removes the VIs, which give their records back.
    // The hooks must still be in place then, and the counts can be compared only afterwards.
    void TearDown() override {
        VILoadTest::TearDown();
        EXPECT_EQ(s_released, s_made) << "every record given back";
        GetVILifeHooks().createDatalogRec.store(nullptr);
        GetVILifeHooks().releaseDatalogRec.store(nullptr);
    }
    static inline int s_records[8];
    static inline int s_made = 0;
    static inline int s_released = 0;
    static inline bool s_fail = false;
};

TEST_F(DataLogRecordLoadTest, AStandardVIIsLoadedWithARecordOfItsOwn) {
    Result const r = Load("quit.vi");
    ASSERT_NE(r.vi, nullptr);
    ASSERT_TRUE(r.vi->IsStandardVI());
    EXPECT_EQ(s_made, 1);
    // The cast holds because the assertion above has established a standard VI. The first record
    // made is number 0, since the counter is raised after its use.
    EXPECT_EQ(static_cast<StandardVI*>(r.vi)->GetDatalogRec(), &s_records[0]);
}

TEST_F(DataLogRecordLoadTest, LoadsThatFailGiveTheirRecordsBack) {
    for (char const* fixture : {"bad/no-livi.vi", "bad/no-conp.vi", "bad/powe.vi", "bad/corrupt-dfds.vi",
                                "bad/unknown-link.vi"}) {
        SCOPED_TRACE(fixture);
        testing::internal::CaptureStderr();
        Result const r = Load(fixture);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.vi, nullptr);
        // Compared after every file, so a record lost by one failure is seen at that file.
        // Equality also holds for a load that fails before it asks for a record.
        EXPECT_EQ(s_released, s_made);
    }
}

TEST_F(DataLogRecordLoadTest, WithoutItsRecordAStandardVIIsNotMade) {
    // No record is made here, so the teardown's comparison also demands that the release hook was
    // not called for the missing one.
    s_fail = true;
    testing::internal::CaptureStderr();
    Result const r = Load("quit.vi");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.vi, nullptr);
    EXPECT_NE(r.err, mgNoErr);
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(TestSetCount(A()), 0);
}

TEST_F(LoadInstrumentTest, NoArgumentsNoLoad) {
    MgErr err = 0;
    LoadState ls(0, A());
    // No file is given, so there is nothing to close; the error arrives through the first
    // argument, which started at 0.
    EXPECT_EQ(LoadInstrument(&err, Identity("x.vi"), nullptr, &ls), nullptr);
    EXPECT_EQ(err, mgArgErr);
}

TEST(VILoadErrorsTest, VersionsAndErrorCodes) {
    int32_t compatible = 7;
    // The values sit on the edges of the ranges: 0x08208000 and 0x08208002 pass, one below gives
    // 10 and one above gives 9. In the same way 0x07998008 still gives 36 and 0x07998009 already
    // 10.
    struct Case {
        uint32_t version;
        int32_t loadError;
    } const cases[] = {
        {0x08208000, 0}, {0x08208002, 0}, {0x08207FFF, 10}, {0x07148003, 36},
        {0x07500000, 36}, {0x07998008, 36}, {0x07998009, 10}, {0x08208003, 9},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(CheckVIFileVersion(c.version, nullptr, &compatible), c.loadError) << std::hex << c.version;
        EXPECT_EQ(compatible, c.loadError ? 0 : 1);
    }
    CapturedReports reports;
    // The version is one accepted above, so the 1 and the report come from the missing third
    // argument; the second is null in the earlier calls too.
    EXPECT_EQ(CheckVIFileVersion(0x08208000, nullptr, nullptr), 1);
    EXPECT_TRUE(reports.contains("Bad Argument"));
    struct Map {
        // 9, 10 and 23 have errors of their own and 0 stays 0. The other codes tried give 1124,
        // among them 99.
        int32_t loadError;
        MgErr err;
    } const maps[] = {{0, 0}, {1, 1124}, {9, 1125}, {10, 1126}, {22, 1124}, {23, 2}, {36, 1124}, {99, 1124}};
    for (Map const& m : maps)
        EXPECT_EQ(LoadErrorToMgErr(m.loadError), m.err) << m.loadError;
}

// A caller whose record names a connector pane its subVI does not have
// loads broken by its bad reference, with the subVI good; the load ends.
TEST_F(LoadInstrumentTest, ACallerWhoseRecordNamesAnotherConnectorPaneLoadsBroken) {
    // The engine's reactions to a changed bad state: the link object tested.
    InstallLinkerServices();
    // Each call retests the link object it is given, and an error from that retest fails this test
    // from within the hook.
    gVILinkHooks.reevaluateLinkObj.store(
        [](VILinkObj* obj, bool) { EXPECT_EQ(LinkObj::TestIfSelfChangedGoodBadState(obj, nullptr), mgNoErr); });
    // Takes the hook away when the test ends, also when an assertion leaves it early, so later
    // tests do not run into it.
    struct Unhook {
        ~Unhook() { gVILinkHooks.reevaluateLinkObj.store(nullptr); }
    } const unhook;
    Place("sub.vi");
    CapturedReports reports;
    Result const r = Load("bad/main-mismatch.vi");
    ASSERT_NE(r.vi, nullptr) << r.err << "\n" << Texts(reports);
    // Found by name and kept for the teardown, as the load returns only the caller.
    VirtualInstrument* const sub = KeepSubVI("sub.vi");
    ASSERT_NE(sub, nullptr) << Texts(reports);
    EXPECT_EQ(r.err, mgNoErr) << "a bad reference is no failure of the load";
    // The bad reference shows in three places: the flag 0x4, the VI's broken state and its link
    // object. The subVI stays good, so the bad state does not pass from a caller down to what it
    // calls.
    EXPECT_NE(r.vi->GetVIFlags() & 0x4, 0u) << "bad reference";
    EXPECT_TRUE(r.vi->IsBroken(0)) << Texts(reports);
    EXPECT_TRUE(r.vi->GetLinkObj()->IsBad(nullptr));
    EXPECT_FALSE(sub->IsBroken(0));
}

}  // namespace ZB_FILE_LOCAL
