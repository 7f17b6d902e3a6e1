// The running engine's wiring: the real start-up installs every hook whose
// provider is built. What stays empty is listed here with the service that
// will fill it; a hook that gets installed, or one that empties, fails the
// census until this list says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/services/EngineServices.h"
#include "data/core/FloatPrecision.h"
#include "data/core/NumericBuiltInTDs.h"
#include "editor/EngineAppInterface.h"
#include "editor/EngineStartup.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "platform/HostRootSandbox.h"

namespace {

struct Unwired {
    char const* hook;
    char const* provider;
};

constexpr Unwired kUnwired[] = {
    {"context.InstallTargetTagServiceFactory", "I/O name tag lists of instrument I/O"},
    {"data.SetDataSpaceTypeMap", "data spaces of the execution system"},
    {"data.SetMDTResFile", "application resource files"},
    {"data.SetUnitBaseCount", "physical units"},
    {"data.SetVRQBridgeHooks.fileInArchive", "VI-library archives"},
    {"data.SetVRQBridgeHooks.getOneErrorCode", "error-code texts of the error clusters"},
    {"dotnet.SetDotNetErrorClusterServices.getDiagramNameString", "application resource files"},
    {"dotnet.SetDotNetErrorClusterServices.setErrorIOClust", "error clusters of the run-time primitives"},
    {"vi.InstallFindVIByIdentity", "VI loader"},
    {"data.SetComputeDSStatsProc", "data spaces of the execution system"},
    {"data.SetFlatTDOwnerContextProc", "data spaces of the execution system"},
    {"data.SetOwnerContextProc", "VI code procedures of the execution kernel"},
    {"data.SetTDStandardizeCore", "type-descriptor standardisation"},
    {"TDServices.findTypedefPath", "VI file location"},
    {"TDServices.eventToEventTypeEnum", "run-time primitives of events"},
    {"TDServices.codeGenAlignMode", "code-generation settings"},
    {"ContextServices.specifyTcpAccess", "VI-server access lists"},
    {"ContextServices.specifyVIAccess", "VI-server access lists"},
    {"ContextServices.registerServiceName", "service-locator client of the VI server over TCP"},
    {"ContextServices.contextBeingDestroyed", "link references"},
    {"ContextServices.anyVIActive", "VI execution states"},
    {"ContextServices.nextVI", "VI lifetime in a context"},
    {"ContextServices.resetActiveVIs", "reset of running VIs"},
    {"ContextServices.postEventNested", "event posting of the main event procedure"},
    {"ContextServices.postUserProc", "event posting of the main event procedure"},
    {"ExecPosting.postZBMessage", "event posting of the main event procedure"},
    {"ExecPosting.postUserProc", "event posting of the main event procedure"},
    {"ContextServices.isHostedClient", "application record"},
    {"ContextServices.builtAppForcesActive", "bound resource file of a built application"},
    {"ContextServices.rdStart", "remote-debug protocol"},
    {"ContextServices.rdDelete", "remote-debug protocol"},
    {"ContextServices.isValidRTProtocol", "host-target protocol objects"},
    {"ContextServices.viIsBroken", "VI execution states"},
    {"ContextServices.flattenVIForCodeID", "download of VIs over the host-target protocol"},
    {"ObjMgrServices.appResFile", "application resource files"},
    {"ObjMgrServices.numZBObjs", "VI-server object class table"},
    {"ObjMgrServices.zbObjWord", "VI-server object class table"},
    {"ObjMgrServices.classIdToObjTableIdx", "VI-server object class table"},
    {"ObjMgrServices.zbObjClassHidden", "VI-server object class table"},
    {"ObjMgrServices.zbObjMemberFlagsAny", "VI-server object class table"},
    {"ObjMgrServices.fireEvent", "event oracle of the run-time primitives"},
    {"ObjMgrServices.flushPendingEvents", "event oracle of the run-time primitives"},
    {"ObjMgrServices.eventRegistered", "event oracle of the run-time primitives"},
    {"ObjMgrServices.postGenClassEvent", "event oracle of the run-time primitives"},
    {"ObjMgrServices.releaseSessionEvents", "event oracle of the run-time primitives"},
    {"ObjMgrServices.resolvePseudoPath", "file locators of the application shell"},
    {"ObjMgrServices.objectTargetURL", "link identities"},
    {"ExecBehaviorServices.newDefaultExecBehavior", "execution systems"},
    {"ExecBehaviorServices.protocolInit", "host-target protocol objects"},
    {"ExecBehaviorServices.protocolUnInit", "host-target protocol objects"},
    {"ExecBehaviorServices.initFPProtoServer", "host-target listener"},
    {"ExecBehaviorServices.rtProtocolDisconnect", "host-target connections"},
    {"ExecBehaviorServices.isValidRTConnection", "host-target connections"},
    {"ExecBehaviorServices.newLocalFPObserver", "front-panel observers"},
    {"ExecBehaviorServices.newEmbeddedFPObserver", "front-panel observers"},
    {"ExecBehaviorServices.deleteServiceName", "service-locator client of the VI server over TCP"},
    {"ExecBehaviorServices.viDigestValue", "VI objects"},
    {"ExecBehaviorServices.viCallees", "link graph iterators"},
    {"ShellServices.appResFile", "application resource files"},
    {"ShellServices.libDir", "special folders of the application shell"},
    {"ShellServices.resolvePseudoPath", "file locators of the application shell"},
    {"ShellServices.encodePseudoPath", "file locators of the application shell"},
};

// The engine as zbrt starts it, in a host root of its own.
class EngineWiringTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_sandbox = std::make_unique<HostRootSandbox>();
        InstallEngineServices();
        static EngineAppInterface app("test");
        char program[] = "zbrt";
        char* argv[] = {program, nullptr};
        s_started = EngineStartUp(1, argv, &app);
    }
    static void TearDownTestSuite() {
        if (s_started == mgNoErr)
            EngineShutDown();
        s_sandbox.reset();
    }
    void SetUp() override { ASSERT_EQ(s_started, mgNoErr); }

    static inline std::unique_ptr<HostRootSandbox> s_sandbox;
    static inline MgErr s_started = mgNoErr;
};

std::vector<std::string> Minus(std::vector<std::string> a, std::vector<std::string> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

TEST_F(EngineWiringTest, OnlyHooksOfServicesNotYetBuiltStayEmpty) {
    std::vector<std::string> listed;
    for (Unwired const& u : kUnwired)
        listed.emplace_back(u.hook);
    std::vector<std::string> const empty = UnwiredHooks();
    for (std::string const& hook : Minus(empty, listed))
        ADD_FAILURE() << hook << " is empty in the running engine: install its provider";
    for (std::string const& hook : Minus(listed, empty))
        ADD_FAILURE() << hook << " is installed now: take it off the list";
}

// The conversion of an Int32 into a user-defined refnum registers a session
// of the refnum's kind with the value as its session word; a kind that no
// driver registered has no close procedure to clean it up with (1).
TEST_F(EngineWiringTest, AnInt32BecomesASessionOfAUserDefinedRefnum) {
    TDR const refnumType = GMMakeUDRefnumType(20, "WiringKind", "WiringClass");
    ASSERT_FALSE(refnumType.IsEmpty());
    int32_t const value = 0x1234;
    uint32_t refnum = 0;
    EXPECT_EQ(NumericBuiltInTD(0x03).CopyDataConvert(refnumType, &value, &refnum, 0), mgArgErr);
    ASSERT_NE(refnum, 0u);
    uint32_t session = 0;
    int32_t found = 0;
    EXPECT_EQ(GMCookieToSesn(refnum, &session, &found), mgNoErr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(session, 0x1234u);
    RefObjRemove(refnum);
}

// Without a context the unknown one answers: its configuration's default
// precision, double, lowers extended floating point.
TEST_F(EngineWiringTest, ContextsLowerExtendedPrecisionToTheirDefault) {
    EXPECT_EQ(ClampFloatPrecisionForContext(0x0B, nullptr), 0x0A);
    EXPECT_EQ(ClampFloatPrecisionForContext(0x0E, nullptr), 0x0D);
    EXPECT_EQ(ClampFloatPrecisionForContext(0x09, nullptr), 0x09);
}

}  // namespace
