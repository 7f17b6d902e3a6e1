#include "context/support/StartupTestSupport.h"

#include "context/app/ContextConfig.h"
#include "context/app/ContextStartup.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "context/target/ContextLink.h"
#include "linker/LinkerServices.h"
#include "support/ProcessZone.h"

void StartupTest::SetUp() {
    ContextTest::SetUp();
    // The linker's close operation finishes on the start-up thread only.
    ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
    m_savedContext = GetContextServices();
    m_savedExec = GetExecBehaviorServices();
    InstallLinkerServices();
}

void StartupTest::TearDown() {
    UnInitZBContexts();
    ExpectNothingLeft();
    GetContextServices() = m_savedContext;
    GetExecBehaviorServices() = m_savedExec;
    ContextTest::TearDown();
}

void StartupTest::WriteAppFile(std::string const& enginePath, std::string const& keys) {
    const std::string folder = enginePath.substr(0, enginePath.rfind('/'));
    MakeFolder(folder);
    std::ofstream(m_box.Host(enginePath)) << "[zbrt]\n" << keys;
}

void StartupTest::ExpectNothingLeft() {
    EXPECT_EQ(gDefaultZBSystem, nullptr);
    EXPECT_EQ(gLocalHost, nullptr);
    EXPECT_EQ(gDefaultZBProcess, nullptr);
    EXPECT_EQ(gMyComputerZBContext, nullptr);
    EXPECT_EQ(gFPZBSystem, nullptr);
    EXPECT_EQ(gEditorZBContext, nullptr);
    EXPECT_EQ(gAutoLaunchVIsZBContext, nullptr);
    EXPECT_TRUE(gCreateNewZBContextList.empty());
    EXPECT_TRUE(ZBSystemsList().Empty());
    EXPECT_TRUE(ZBCompNodeList().Empty());
    EXPECT_TRUE(ZBProcessList().Empty());
    EXPECT_TRUE(ZBContextList().Empty());
    EXPECT_TRUE(gCtxtQueue.empty());
    EXPECT_EQ(gContextConfigDefaults.tcpAccess, nullptr);
    EXPECT_EQ(gContextConfigDefaults.viAccess, nullptr);
    EXPECT_EQ(gContextConfigDefaults.debugAccess, nullptr);
    EXPECT_EQ(gContextConfigDefaults.tcpAccessList, nullptr);
    EXPECT_EQ(gContextConfigDefaults.viAccessList, nullptr);
    EXPECT_EQ(gContextConfigDefaults.debugAccessList, nullptr);
}
