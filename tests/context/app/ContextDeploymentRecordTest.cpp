/*
 * Checks a deployment record against live contexts: who may use it, which context it hands out,
 * and what it keeps about running deployments and deployed VIs. The fixture starts the server refs
 * and the context hierarchy, then opens two private contexts, host and other, so that a refusal
 * can be traced to the calling context. The tests delete their records themselves, since the
 * effect of deletion on contexts and reference counts is part of what is checked.
 */
#include <gtest/gtest.h>

#include "context/app/ContextDeploymentRecord.h"
#include "context/app/ContextStartup.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "context/support/StartupTestSupport.h"
#include "context/target/Guid.h"
#include "editor/shell/ShellContextServices.h"
#include "linker/LinkerServices.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

class ContextDeploymentRecordTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        InstallVIServerServices();
        InstallShellContextServices();
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        ASSERT_EQ(InitZBContexts(), mgNoErr);
        host = OpenPrivateZBContext(PStrOf("Host").data(), nullptr, nullptr, 0);
        other = OpenPrivateZBContext(PStrOf("Other").data(), nullptr, nullptr, 0);
        GUID guid{};
        guid.Data1 = 0xC0FFEE;
        host->SetGuid(&guid);
    }
    void TearDown() override {
        // The private contexts go first, while the hierarchy they belong to is still up; the rest
        // is undone in the reverse order of SetUp.
        CloseZBContextObjs();
        UnInitZBContexts();
        VIServerRefsStop();
        StartupTest::TearDown();
    }
    void CloseZBContextObjs() {
        for (ZBContext** c : {&host, &other})
            if (ZBContextIsValid(*c))
                (*c)->ReleaseRef();
        host = other = nullptr;
    }

    ZBContext* host = nullptr;
    ZBContext* other = nullptr;
};

TEST_F(ContextDeploymentRecordTest, TheUserCheckAndTheDeploymentContext) {
    auto* record = new ContextDeploymentRecord(7, nullptr, nullptr);
    MgErr err = -1;
    // A null user is refused. Starting err at -1 shows that the call really writes its answer.
    EXPECT_EQ(record->GetDeploymentContext(&err, nullptr), nullptr);
    EXPECT_EQ(err, mgArgErr);
    // The first accepted caller becomes the record's user: User() turns from null into host,
    // host's GUID shows up on the deployment context, and from then on other is refused.
    ZBContext* deployment = record->GetDeploymentContext(&err, host);
    ASSERT_NE(deployment, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(record->User(), host);
    EXPECT_EQ(deployment->ConceptionFlags(), kDeploymentConceptionFlags | 1u);
    EXPECT_EQ(deployment->GetGuid()->Data1, 0xC0FFEEu);
    // rfind from position 0 is a prefix test, so the number that follows the two spaces is left
    // open.
    EXPECT_EQ(TextOf(deployment->GetName()).rfind("AppInstance Untitled  ", 0), 0u);
    EXPECT_EQ(record->GetDeploymentContext(&err, host), deployment);
    EXPECT_EQ(record->GetDeploymentContext(&err, other), nullptr);
    EXPECT_EQ(err, mgArgErr);
    RunCases({
        {"begins and ends", [&] {
             EXPECT_EQ(record->DeploymentBegins(other), mgArgErr);
             EXPECT_EQ(record->DeploymentBegins(host), mgNoErr);
             EXPECT_EQ(record->InProgress(), 1);
             // Beginning again during a deployment succeeds and only leaves a report. Begins are
             // not counted: after two of them, the single end below brings InProgress() back to 0.
             EXPECT_EQ(record->DeploymentBegins(host), mgNoErr);
             EXPECT_TRUE(m_reports.contains("In the middle of the unfinished deployment"));
             EXPECT_EQ(record->DeploymentEnds(nullptr), mgArgErr);
             EXPECT_EQ(record->DeploymentEnds(host), mgNoErr);
             EXPECT_EQ(record->InProgress(), 0);
         }},
        {"deploying one VI is not supported", [&] {
             // Both VIs have the same name, so only their context can explain the different
             // answers. The context is checked first: theirs gets mgArgErr, mine gets as far as
             // mgNotSupported.
             std::unique_ptr<VirtualInstrument> mineOwned = NewTestVI(PStrOf("a.vi").data(), host);
             VirtualInstrument& mine = *mineOwned;
             std::unique_ptr<VirtualInstrument> theirsOwned = NewTestVI(PStrOf("a.vi").data(), other);
             VirtualInstrument& theirs = *theirsOwned;
             EXPECT_EQ(record->DeployVI(&theirs), mgArgErr);
             EXPECT_EQ(record->DeployVI(&mine), mgNotSupported);
             EXPECT_FALSE(LinkObj::CloseOpInProgress());
         }},
    });
    EXPECT_EQ(std::count(gCreateNewZBContextList.begin(), gCreateNewZBContextList.end(), deployment), 1);
    delete record;
    // Only the pointer's value is looked up here; the context itself went with the record.
    EXPECT_FALSE(ZBContextIsValid(deployment));
    EXPECT_EQ(std::count(gCreateNewZBContextList.begin(), gCreateNewZBContextList.end(), deployment), 0);
}

TEST_F(ContextDeploymentRecordTest, AContextInTheRecordBeforeAnyUserRefuses) {
    ZBContext* deployment = OpenPrivateZBContext(PStrOf("Deploy").data(), nullptr, nullptr, 0);
    auto* record = new ContextDeploymentRecord(0, nullptr, deployment);
    // One reference comes from opening the context, the other from the record. Deleting the record
    // gives back just its own, so the count falls to 1 and the test releases the last one.
    EXPECT_EQ(deployment->TotalRefCnt(), 2);
    MgErr err = -1;
    EXPECT_EQ(record->GetDeploymentContext(&err, host), nullptr);
    EXPECT_EQ(err, mgArgErr);
    EXPECT_EQ(record->DeploymentBegins(host), mgArgErr);
    EXPECT_EQ(record->User(), nullptr);
    delete record;
    EXPECT_EQ(deployment->TotalRefCnt(), 1);
    deployment->ReleaseRef();
}

TEST_F(ContextDeploymentRecordTest, DeployedVIsByKey) {
    auto* record = new ContextDeploymentRecord(0, host, nullptr);
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(PStrOf("b.vi").data(), host);
    VirtualInstrument& vi = *viOwned;
    // The test owns the VI: the release of its last reference may not purge it.
    vi.PurgeProtection().store(1);
    // 9 is neither of the stored states, so the 0 read back must have been written by the call. A
    // third argument of 0 reads the state for key 5 and 1 stores it: an unknown VI reads 0, then 1
    // is stored and read, then 0.
    int32_t state = 9;
    EXPECT_EQ(record->SetVIDeployed(5, &vi, 0, &state), mgNoErr);
    EXPECT_EQ(state, 0);
    state = 1;
    EXPECT_EQ(record->SetVIDeployed(5, &vi, 1, &state), mgNoErr);
    EXPECT_EQ(record->SetVIDeployed(5, &vi, 0, &state), mgNoErr);
    EXPECT_EQ(state, 1);
    state = 0;
    EXPECT_EQ(record->SetVIDeployed(5, &vi, 1, &state), mgNoErr);
    EXPECT_EQ(record->SetVIDeployed(5, &vi, 0, &state), mgNoErr);
    EXPECT_EQ(state, 0);
    // These free functions find the record through the context and answer a null one with
    // kContextNotLiveErr, where the record's own DeploymentEnds answers mgArgErr.
    EXPECT_EQ(PurgeDeployedVIs(nullptr), kContextNotLiveErr);
    EXPECT_EQ(DeploymentEnds(nullptr), kContextNotLiveErr);
    EXPECT_EQ(PurgeDeployedVIs(host), mgNoErr);
    EXPECT_EQ(DeploymentEnds(host), mgNoErr);
    // The record goes while the purge protection still holds, so a reference it drops cannot take
    // the VI from viOwned.
    delete record;
    vi.PurgeProtection().store(0);
}

}  // namespace ZB_FILE_LOCAL
