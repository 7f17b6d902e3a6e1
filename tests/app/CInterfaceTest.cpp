// The C interface against the engine as zbrt starts it: the tables, the
// references it opens, reserves and closes, properties and methods, calls
// of a reserved VI, and operations that other threads hand to the
// user-interface thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/SandboxedEngine.h"
#include "context/app/ZBContext.h"
#include "manager/app/WindowManager.h"
#include "platform/PlatformSockets.h"
#include "server/base/ZBObjLookups.h"
#include "server/net/ServiceLocator.h"
#include "server/vis/app/AppServerHooks.h"
#include "server/cintf/CIntCalls.h"
#include "server/cintf/CIntDescriptors.h"
#include "server/cintf/ZBCInterface.h"
#include "server/web/WebCGIVIs.h"
#include "server/web/WebFPPHandOver.h"
#include "support/CapturedReports.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"

// Drives the C-callable VI server functions against a sandboxed engine started once for the suite.
// Most tests open the copied sub.vi by path, work through the reference, parameter table and
// connector pane that come back, and close the reference again. References are 32-bit cookies
// carried in pointer-typed variables, so they are compared and passed on but not followed. The
// engine and its globals are shared, so a test that changes ports, the name service, the nesting
// level or the interface's state puts them back. An operation from a second thread completes only
// when the test's own thread pumps the loop or stops the interface.
extern "C" int CInterfaceCheck(void);

namespace ZB_FILE_LOCAL {

constexpr char kSubVI[] = "/c/vis/sub.vi";
// Application property 3: the kind of application, an int32.
constexpr int kAppKindProperty = 3;
// Built-in types of the one-call runs' triplets.
constexpr unsigned int kInt32Type = 3;
constexpr unsigned int kFloat64Type = 10;
// sub.vi's terminals have no names.
unsigned char const kNoName[] = {0};

// Widens a 32-bit cookie to pointer size and uses it as the pointer's bits. Nothing lies at that
// address, so the result may be passed to the interface or compared, but not dereferenced.
template <class T>
T* Word(uint32_t cookie) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(cookie));
}

// The reverse of Word: keeps the low 32 bits, so a reference compares with a value such as
// 0xFFFFFFFF whatever the pointer size.
uint32_t Cookie(void const* word) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(word));
}

class CInterfaceTest : public SandboxedEngineTest {
protected:
    // Runs once, before the suite's first test. The folder is made first because copy_file creates
    // no parent folders.
    static void SetUpTestSuite() {
        StartSuite(true);
        std::filesystem::create_directories(s_sandbox->Host("/c/vis"));
        std::filesystem::copy_file(std::filesystem::path(ZB_FIXTURE_DIR) / "sub.vi", s_sandbox->Host(kSubVI));
    }

    // Opens sub.vi by path; the caller owns the reference and closes it with CloseVIRef. A failed
    // open is recorded by an EXPECT, which does not end the test, so callers assert that the
    // reference is not null before they use it. Asking for params and td does more than fill them:
    // a reference opened with both can be called at once, one opened without them cannot.
    VIReference_t* OpenSub(VIParam** params = nullptr, void** td = nullptr) {
        VIReference_t* vi = nullptr;
        // Prefilled so that a failure message shows whether the open wrote a text of its own.
        unsigned char text[256] = "untouched";
        MgErr const err = OpenVIRefByPath(nullptr, reinterpret_cast<unsigned char const*>(kSubVI), nullptr, 0, &vi,
                                          params, td, text);
        EXPECT_EQ(err, mgNoErr) << text;
        return vi;
    }
};

TEST_F(CInterfaceTest, TheTablesCarryTheirVersionsAndTheirSlotsReachCCode) {
    uintptr_t const* const current = GetCInterfaceFunctionTable();
    uintptr_t const* const first = GetCIntVIServerFuncs();
    EXPECT_EQ(current[0], 21u);
    EXPECT_EQ(first[0], 17u);
    // Word 0 holds the version, so slots count from 1. The version 21 table must be filled to its
    // end, the version 17 table only through slot 59: slot 59 is set in both, slot 60 in the newer
    // one alone.
    for (int slot = 1; slot < ZB_CINT_TABLE_WORDS; ++slot) {
        EXPECT_NE(current[slot], 0u) << slot;
        if (slot >= 60)
            EXPECT_EQ(first[slot], 0u) << slot;
        else
            EXPECT_NE(first[slot], 0u) << slot;
    }
    EXPECT_EQ(current[4], first[4]) << "OpenAppRef is one function in both";
    EXPECT_NE(current[5], first[5]) << "the open hands out a live or a flat descriptor";
    EXPECT_EQ(CInterfaceCheck(), 0);
}

TEST_F(CInterfaceTest, TheLocalApplicationIsNamedByNoMachineOrAnEmptyOne) {
    // A start value that is neither null nor the expected cookie, so the check proves that the
    // call wrote the variable.
    ZBAppReference_t* app = Word<ZBAppReference_t>(7);
    EXPECT_EQ(OpenAppRef(nullptr, 0, 0, &app, nullptr), mgNoErr);
    EXPECT_EQ(Cookie(app), 0xFFFFFFFFu);
    app = nullptr;
    unsigned char empty[] = "";
    // The empty name decides here: the port 3363 passed beside it does not turn this into a remote
    // open.
    EXPECT_EQ(OpenAppRef(empty, 3363, 1000, &app, nullptr), mgNoErr);
    EXPECT_EQ(Cookie(app), 0xFFFFFFFFu);
    EXPECT_EQ(OpenAppRef(nullptr, 0, 0, nullptr, nullptr), mgArgErr);
}

// Names resolve to nothing here, without asking the system's name service.
int32_t NoHostByName(char const*, uint32_t*) {
    return -1;
}
int32_t NoHostByAddr(uint32_t, char*, size_t) {
    return -1;
}
// Static storage keeps the table valid for as long as it is installed.
PlatformNameService const kNoNames = {NoHostByName, NoHostByAddr};

TEST_F(CInterfaceTest, AMachineNameThatDoesNotResolveGivesNoReference) {
    // Installed for this test only. The checks up to the reset are EXPECTs, since a failed ASSERT
    // would return early and leave the replacement in place for later tests.
    PlatformSetNameService(&kNoNames);
    ZBAppReference_t* app = Word<ZBAppReference_t>(7);
    unsigned char name[] = "elsewhere";
    unsigned char text[256] = "untouched";
    // The failed open has to overwrite both outputs: the reference goes from 7 to null and the
    // text from "untouched" to an empty string.
    EXPECT_EQ(OpenAppRef(name, 3363, 1000, &app, text), 54);
    EXPECT_EQ(app, nullptr);
    EXPECT_EQ(text[0], 0) << "this target has no texts of error codes";
    PlatformSetNameService(nullptr);
}

// The engine's own VI server, switched on for the test on a port the system
// chooses, is the other engine: the open waits for its greeting.
TEST_F(CInterfaceTest, AnotherEnginesApplicationOpensOverTheVIServer) {
    ZBContext* const context = ZBContextList().First();
    ASSERT_NE(context, nullptr);
    // Both ports belong to the engine that the whole suite shares, so they are saved before being
    // set to 0 and written back at the end.
    int32_t const port = context->Config().tcpPort;
    uint16_t const locator = gSvcLocPort;
    context->Config().tcpPort = 0;
    gSvcLocPort = 0;
    ASSERT_EQ(TSSetServerStatus(context, 1), mgNoErr);
    // Asked for only once the server is on: the configured port is 0, so the real number is known
    // from the running server alone.
    int32_t const at = TSServerPort(context);
    unsigned char name[] = "127.0.0.1";
    unsigned char text[256] = "untouched";
    ZBAppReference_t* app = nullptr;
    ZBAppReference_t* again = nullptr;
    EXPECT_EQ(OpenAppRef(name, at, 5000, &app, text), mgNoErr) << text;
    EXPECT_NE(app, nullptr);
    EXPECT_NE(Cookie(app), 0xFFFFFFFFu);
    EXPECT_EQ(OpenAppRef(name, at, 5000, &again, text), mgNoErr) << "the greeted proxy serves at once";
    // Two opens of the same machine and port give two cookies, so each open needs its own close.
    EXPECT_NE(Cookie(again), Cookie(app));
    EXPECT_EQ(CloseAppRef(&again), mgNoErr);
    EXPECT_EQ(CloseAppRef(&app), mgNoErr);
    EXPECT_EQ(app, nullptr);
    EXPECT_EQ(TSSetServerStatus(context, 0), mgNoErr);
    context->Config().tcpPort = port;
    gSvcLocPort = locator;
}

TEST_F(CInterfaceTest, ClosingAMissingOrUnknownReferenceFailsAndClearsTheVariable) {
    VIReference_t* none = nullptr;
    EXPECT_EQ(CloseVIRef(&none), mgArgErr);
    EXPECT_EQ(CloseVIRef(nullptr), mgArgErr);
    VIReference_t* unknown = Word<VIReference_t>(0x1234567u);
    // The two kinds of reference fail with different codes: 1026 for an unknown VI reference,
    // mgArgErr for an unknown application reference. Both closes still set the caller's variable
    // to null.
    EXPECT_EQ(CloseVIRef(&unknown), 1026);
    EXPECT_EQ(unknown, nullptr);
    ZBAppReference_t* app = Word<ZBAppReference_t>(0x1234567u);
    EXPECT_EQ(CloseAppRef(&app), mgArgErr);
    EXPECT_EQ(app, nullptr);
}

TEST_F(CInterfaceTest, AVIOpenedByPathGivesItsTableAndPaneAndClosesOnce) {
    VIParam* params = nullptr;
    void* td = nullptr;
    VIReference_t* vi = OpenSub(&params, &td);
    ASSERT_NE(vi, nullptr);
    ASSERT_NE(params, nullptr);
    // Entry 0 is the terminal that takes the input and entry 1 the one that holds the result; the
    // tests that run the VI use them so.
    EXPECT_NE(params[0].data, nullptr);
    EXPECT_NE(params[1].data, nullptr);
    // The pane from this open is a live descriptor and is read through CIntLiveTD. The one that
    // ReserveVIForCallTDP gives is flat and has to be read differently.
    TDR const pane = CIntLiveTD(td);
    EXPECT_TRUE(pane.IsFunction());
    EXPECT_EQ(GetScalarTypeFromTypeDesc(TypeDescNFromCPTM(td, 0)), kZBScalarInt32);
    // The close nulls only the variable it is given. The copy keeps the old cookie and so can show
    // that a second close is refused.
    VIReference_t* copy = vi;
    EXPECT_EQ(CloseVIRef(&vi), mgNoErr);
    EXPECT_EQ(vi, nullptr);
    EXPECT_EQ(CloseVIRef(&copy), 1026) << "released already";
}

TEST_F(CInterfaceTest, AMissingVIGivesNoReference) {
    // Preset to a non-null value, so the null check below proves that a failed open clears the
    // variable.
    VIReference_t* vi = Word<VIReference_t>(9);
    unsigned char text[256] = {};
    EXPECT_NE(OpenVIRefByPath(nullptr, reinterpret_cast<unsigned char const*>("/c/vis/none.vi"), nullptr, 0, &vi,
                              nullptr, nullptr, text),
              mgNoErr);
    EXPECT_EQ(vi, nullptr);
    EXPECT_EQ(OpenVIRefByPath(nullptr, nullptr, nullptr, 0, &vi, nullptr, nullptr, nullptr), mgArgErr);
    EXPECT_EQ(OpenVIRefByName(nullptr, reinterpret_cast<unsigned char const*>("x.vi"), nullptr, 0, nullptr, nullptr,
                              nullptr, nullptr),
              mgArgErr);
}

TEST_F(CInterfaceTest, OnlyAReservedReferenceIsCalled) {
    VIReference_t* vi = OpenSub();
    ASSERT_NE(vi, nullptr);
    // An open reference that is not reserved gives 1027; a cookie that names no reference at all
    // gives 1026, as the last check of this test shows.
    EXPECT_EQ(ZBCallEx(vi, 0, nullptr, nullptr), 1027);
    VIParam* params = nullptr;
    void* td = nullptr;
    ASSERT_EQ(ReserveVIForCallTDP(vi, &params, &td, nullptr), mgNoErr);
    ASSERT_NE(td, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(td)[3], 0xF0) << "a flat connector pane";
    void* again = nullptr;
    ASSERT_EQ(ReserveVIForCallTDP(vi, &params, &again, nullptr), mgNoErr);
    EXPECT_EQ(again, td) << "the flat pane is kept for the reference";
    // One release ends both reservations made above: the next call gives 1027 again, so
    // reservations are not counted.
    EXPECT_EQ(UnReserveVI(vi, nullptr), mgNoErr);
    EXPECT_EQ(ZBCallEx(vi, 0, nullptr, nullptr), 1027);
    // The parameter table is a required output here; a place for the descriptor alone is not
    // enough.
    EXPECT_EQ(ReserveVIForCallTypeDesc(vi, nullptr, &td, nullptr), mgArgErr);
    EXPECT_EQ(CloseVIRef(&vi), mgNoErr);
    EXPECT_EQ(ZBCallEx(Word<VIReference_t>(0x7654321u), 0, nullptr, nullptr), 1026);
}

TEST_F(CInterfaceTest, AReservedVIRunsOnTheCallingThreadWithItsTablesValues) {
#ifndef ZB_CODE_BLOBS_BUILT
    GTEST_SKIP() << "no compiled code on this build";
#endif
    VIParam* params = nullptr;
    void* td = nullptr;
    // No separate reserve call follows, because the open with params and td already leaves the
    // reference callable.
    VIReference_t* vi = OpenSub(&params, &td);
    ASSERT_NE(vi, nullptr);
    // Two runs through one open show that the second does not return the first one's result: 21
    // gives 42, then -8 gives -16.
    for (int32_t input : {21, -8}) {
        *static_cast<int32_t*>(params[0].data) = input;
        params[0].flags = 0;
        EXPECT_EQ(ZBCallEx(vi, 0, nullptr, nullptr), mgNoErr);
        EXPECT_EQ(*static_cast<int32_t*>(params[1].data), 2 * input);
    }
    EXPECT_EQ(CloseVIRef(&vi), mgNoErr);
}

TEST_F(CInterfaceTest, PropertyAndMethodTypesComeFromTheClassTable) {
    void* const flat = GetAppPropertyTDP(nullptr, kAppKindProperty);
    ASSERT_NE(flat, nullptr);
    // Asking twice gives the same address, so the flat copy is shared between callers and is not
    // theirs to change or free.
    EXPECT_EQ(GetAppPropertyTDP(nullptr, kAppKindProperty), flat) << "one flat copy per type";
    // The flat and the live form are different representations of one type, so they are compared
    // by type code and not by address.
    EXPECT_EQ(CIntFlatTD(flat).GetTypeCode(), CIntLiveTD(GetAppPropertyTypeDesc(nullptr, kAppKindProperty)).GetTypeCode());
    EXPECT_EQ(GetAppPropertyTypeDesc(nullptr, -5), nullptr);
    ZBMethInfo const* const method = FindMethInfoByClassId(2, 1000);
    ASSERT_NE(method, nullptr);
    // Valid parameter indices run from 0 to paramCount - 1, so the count itself is the first index
    // past the end. Taking it from the class table spares the test a fixed number.
    auto const count = static_cast<int>(method->paramCount);
    EXPECT_EQ(GetVIMethParamTDP(nullptr, 1000, count), nullptr);
    EXPECT_EQ(GetVIMethParamTypeDesc(nullptr, 1000, -1), nullptr);
    EXPECT_EQ(GetVIMethParamTDP(nullptr, 999999, 0), nullptr);
}

TEST_F(CInterfaceTest, AnApplicationPropertyIsReadOnThisThreadWhenItIsTheLoops) {
    // Starts at -1 so that a call that reported success without writing would be noticed.
    int32_t kind = -1;
    EXPECT_EQ(ZBGetAppProperty(nullptr, kAppKindProperty, &kind, nullptr), mgNoErr);
    EXPECT_EQ(kind, 4);
}

TEST_F(CInterfaceTest, AnotherThreadsOperationWaitsForTheUserInterfaceThread) {
    std::atomic<bool> done{false};
    int32_t kind = -1;
    MgErr err = 1;
    std::thread worker([&] {
        err = ZBGetAppProperty(nullptr, kAppKindProperty, &kind, nullptr);
        done.store(true);
    });
    // The worker stays inside its call until this thread runs the loop, so a join placed first
    // would wait for ever. After the join, err and kind can be read without a lock.
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(kind, 4);
}

TEST_F(CInterfaceTest, TheInterfacesStopLetsAWaitingCallerGoWith66) {
    std::atomic<bool> done{false};
    MgErr err = 0;
    int32_t kind = -1;
    std::thread worker([&] {
        err = ZBGetAppProperty(nullptr, kAppKindProperty, &kind, nullptr);
        done.store(true);
    });
    // Nothing runs the loop: the operation stays posted until the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    // The loop has not run, so the stop alone wakes the worker; without it the join below would
    // not return.
    UnInitCIntToVIServer();
    worker.join();
    EXPECT_EQ(err, 66);
    EXPECT_EQ(kind, -1);
    std::thread late([&] { err = ZBGetAppProperty(nullptr, kAppKindProperty, &kind, nullptr); });
    late.join();
    EXPECT_EQ(err, 66) << "after the stop";
    // Started again before the loop turns, so the operation posted before the stop meets a running
    // interface and must still leave kind at -1. The tests that follow also need the interface on.
    EXPECT_EQ(InitCIntToVIServer(), mgNoErr);
    // The abandoned post finds no caller.
    for (int i = 0; i < 5; ++i)
        WMainLoop(0, 0);
    EXPECT_EQ(kind, -1);
}

TEST_F(CInterfaceTest, OnTheLoopsThreadOnlyOperationsThatNeedTheRootLevelWaitForIt) {
    EXPECT_TRUE(CIntRunsAtOnce(0));
    EXPECT_TRUE(CIntRunsAtOnce(1)) << "at the root level";
    // Level 2 plays the part of a nested loop. The exchange hands back the old level, which is
    // restored before the thread check.
    int32_t const saved = gNestingLevel.exchange(2);
    EXPECT_TRUE(CIntRunsAtOnce(0));
    EXPECT_FALSE(CIntRunsAtOnce(1)) << "inside a nested loop";
    gNestingLevel.store(saved);
    // Starts as true, so the false expected below must come from the other thread. The join in the
    // same statement keeps the captured variable alive and makes it readable.
    bool result = true;
    std::thread([&] { result = CIntRunsAtOnce(0); }).join();
    EXPECT_FALSE(result) << "another thread posts";
}

TEST_F(CInterfaceTest, AMethodWithMoreParametersThanTheRecordsHoldIsRefused) {
    // Has as many entries as the count passed, so the refusal comes from the count of 65 and not
    // from a short array.
    void* params[65] = {};
    EXPECT_EQ(AppInvokeMeth(nullptr, 1000, 65, params, nullptr), mgArgErr);
    EXPECT_EQ(AppInvokeMeth(nullptr, 1000, 2, nullptr, nullptr), mgArgErr);
    EXPECT_EQ(VIInvokeMeth(nullptr, 1000, -1, params, nullptr), mgArgErr);
}

TEST_F(CInterfaceTest, TheErrorStringOfThisTargetIsEmpty) {
    unsigned char text[8] = "x";
    EXPECT_EQ(GetErrorString(1026, text), mgNoErr);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(GetErrorString(1, nullptr), mgArgErr);
}

TEST_F(CInterfaceTest, AOneCallRunByPathEndsWith53AfterOpeningAndReleasingTheVI) {
    Path_t** path = nullptr;
    // FTextToPath takes the length without the terminating zero and makes the path handle, which
    // this test destroys at its end.
    ASSERT_EQ(FTextToPath(kSubVI, static_cast<int32_t>(std::strlen(kSubVI)), &path), mgNoErr);
    int32_t input = 21;
    int32_t output = -1;
    // The two counts of 1 say how many name, type and data triplets follow: the inputs' first,
    // then the outputs'.
    EXPECT_EQ(CallInstrumentByPath(path, 0, 1, 1, kNoName, kInt32Type, &input, kNoName, kInt32Type, &output), 53);
    EXPECT_EQ(CallInstrumentEx(nullptr, path, 0, 1, 0, kNoName, kInt32Type, &input), 53);
    EXPECT_EQ(output, -1) << "the VI did not run";
    // The reference it opened is gone: a new open and close leaves nothing.
    VIReference_t* vi = OpenSub();
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(CloseVIRef(&vi), mgNoErr);
    FDestroyPath(&path);
}

TEST_F(CInterfaceTest, AOneCallRunOfAReferenceThatIsNotReservedIsRefused) {
    VIReference_t* vi = OpenSub();
    ASSERT_NE(vi, nullptr);
    int32_t input = 21;
    // OpenSub without params and td reserves nothing, which is what this call is refused for.
    EXPECT_EQ(CallInstrumentReservedRef(vi, 1, 1, 0, kNoName, kInt32Type, &input), mgArgErr);
    EXPECT_EQ(CallInstrumentByRef(vi, 0, 1, 0, kNoName, kInt32Type, &input), 53) << "it would load the panel";
    EXPECT_EQ(CloseVIRef(&vi), mgNoErr);
    // The close has set vi to null, so this passes no reference at all, and the code is 1026
    // instead of mgArgErr.
    EXPECT_EQ(CallInstrumentReservedRef(vi, 1, 0, 0), 1026) << "the reservation of no reference";
}

TEST_F(CInterfaceTest, AOneCallRunRefusesCountsItCannotRead) {
    VIParam* params = nullptr;
    void* td = nullptr;
    VIReference_t* vi = OpenSub(&params, &td);
    ASSERT_NE(vi, nullptr);
    // No triplets follow these counts. They have to be refused before an argument is read, or the
    // call would read arguments that were not passed.
    EXPECT_EQ(CallInstrumentReservedRef(vi, 1, -1, 0), mgArgErr);
    EXPECT_EQ(CallInstrumentReservedRef(vi, 1, 0, -1), mgArgErr);
    EXPECT_EQ(CallInstrumentReservedRef(vi, 1, 200, 200), mgArgErr);
    EXPECT_EQ(CloseVIRef(&vi), mgNoErr);
}

TEST_F(CInterfaceTest, AnInputNamedAsAnOutputIsNotFound) {
    VIParam* params = nullptr;
    void* td = nullptr;
    VIReference_t* vi = OpenSub(&params, &td);
    ASSERT_NE(vi, nullptr);
    CapturedReports reports;
    int32_t output = -1;
    // sub.vi's second terminal is an input that keeps its data, not an indicator.
    EXPECT_EQ(CallInstrumentReservedRef(vi, 1, 0, 1, kNoName, kInt32Type, &output), mgArgErr);
    // The double space is right: the terminal's name belongs between the two, and kNoName is
    // empty.
    EXPECT_TRUE(reports.contains("Call Instrument: Param  not found"));
    EXPECT_EQ(output, -1);
    EXPECT_EQ(CloseVIRef(&vi), mgNoErr);
}

TEST_F(CInterfaceTest, AOneCallRunConvertsItsInputIntoTheTerminalsType) {
#ifndef ZB_CODE_BLOBS_BUILT
    GTEST_SKIP() << "no compiled code on this build";
#endif
    VIParam* params = nullptr;
    void* td = nullptr;
    VIReference_t* vi = OpenSub(&params, &td);
    ASSERT_NE(vi, nullptr);
    // The float64 21.0 arrives in the int32 terminal as 21, which the VI doubles to 42.
    double input = 21.0;
    EXPECT_EQ(CallInstrumentReservedRef(vi, 1, 1, 0, kNoName, kFloat64Type, &input), mgNoErr);
    EXPECT_EQ(*static_cast<int32_t*>(params[1].data), 42);
    EXPECT_EQ(CallInstrumentReserved(vi, 1, 0, kNoName, kInt32Type, nullptr), mgNoErr)
        << "an input without data is supplied as it is";
    EXPECT_EQ(CloseVIRef(&vi), mgNoErr);
}

TEST_F(CInterfaceTest, TheWebServerAsksItsCGIVIsThroughTheCallsByPath) {
    WebHandOverHooks& hooks = GetWebHandOverHooks();
    EXPECT_EQ(hooks.isCGI.load(), &WebCallIsCGI);
    EXPECT_EQ(hooks.cgiBridge.load(), &WebCallCGIBridge);
    EXPECT_EQ(hooks.httpServerRunning.load(), &WebHTTPServerRunning);
    EXPECT_EQ(WebHTTPServerRunning(), 0) << "no VI named HTTP Server is in memory";
    char const request[] = "POST /cgi HTTP/1.0\r\n\r\n";
    int32_t isCGI = -1;
    // Subtracting 1 leaves out the terminating zero that sizeof counts: 22 characters of a 23-byte
    // array.
    EXPECT_NE(WebCallIsCGI(request, static_cast<int32_t>(sizeof request - 1), &isCGI), mgNoErr);
    EXPECT_EQ(isCGI, 0) << "a failed call makes the request a file request";
    // Neither VI is in the application's folder: both calls look for the
    // file by its name and do not find it.
    EXPECT_EQ(WebCallIsCGI(request, static_cast<int32_t>(sizeof request - 1), &isCGI), fnfErr);
    EXPECT_EQ(WebCallCGIBridge(0x7F000001, 0, 80, request, static_cast<int32_t>(sizeof request - 1), nullptr, 0),
              fnfErr);
    // A file of the bridge's name is found (a VI without its connectors).
    Path_t** app = FNewPathHandle(0);
    ASSERT_EQ(FAppFilePath(app), mgNoErr);
    std::filesystem::path const bridge = s_sandbox->Host(PathTextString(app) + "/CGIBridge.vi");
    FDestroyPath(&app);
    // Is true only when the folder did not exist before, so the clean-up removes the folder only
    // if this test made it.
    bool const madeFolder = std::filesystem::create_directories(bridge.parent_path());
    std::filesystem::copy_file(std::filesystem::path(ZB_FIXTURE_DIR) / "sub.vi", bridge);
    // An error other than fnfErr is enough here: it shows that the file was found and that the
    // call failed later.
    EXPECT_NE(WebCallCGIBridge(0x7F000001, 0, 80, request, static_cast<int32_t>(sizeof request - 1), nullptr, 0),
              fnfErr);
    std::filesystem::remove(bridge);
    if (madeFolder)
        std::filesystem::remove(bridge.parent_path());
}

}  // namespace ZB_FILE_LOCAL
