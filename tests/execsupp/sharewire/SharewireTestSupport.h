// Data-connection tests: a host root whose resource folder holds the fake
// data-connection library (and, when asked, the fake protocol library) under
// the names the engine loads, the fake's switches and counters, and the
// process-wide bindings undone after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "execsupp/sharewire/SharewireBuffers.h"
#include "execsupp/sharewire/SharewireInterfaces.h"
#include "execsupp/sharewire/SharewireLibrary.h"
#include "manager/app/ExternalCode.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MGAppInterface.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "platform/HostRootSandbox.h"
#include "platform/PlatformModules.h"
#include "support/FakeAppInterface.h"
#include "support/ProcessZone.h"
#include "execsupp/testlib/FakeCom.h"
#include "execsupp/testlib/FakeSharewireControl.h"

class SharewireTest : public testing::Test {
protected:
    // The fake placed as the data-connection library; null places none.
    virtual char const* FakeLibrary() const { return ZB_FAKE_SHAREWIRE; }

    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        m_app.runTime = true;
        SetMGApp(&m_app);
        ASSERT_EQ(mgNoErr, ExtCodeInit(0));
        if (char const* fake = FakeLibrary()) {
            m_fake = VxLoadLibraryFromPath(Place(fake, kSharewireLibraryName).c_str(), 0);
            ASSERT_NE(nullptr, m_fake);
            Fake<FakeSWResetProc>("FakeSWReset")();
            m_liveAtStart = Count(kFakeSWLiveObjects);
        }
    }
    void TearDown() override {
        SharewireTerminateLibrary();
        SharewireBuffersUninit();
        if (m_fake) {
            EXPECT_EQ(m_liveAtStart, Count(kFakeSWLiveObjects)) << "objects of the library left alive";
            VxFreeLibrary(m_fake, 0);
        }
        SetMGApp(nullptr);
    }

    // The host file of a copy of the library in the resource folder.
    std::string Place(char const* hostLibrary, char const* name) {
        AutoPath folder(FEmptyPath(nullptr));
        EXPECT_EQ(mgNoErr, FResDir(folder.Get()));
        std::filesystem::path const host = m_box.Host(PathTextString(folder.Get()) + "/" + name);
        std::filesystem::create_directories(host.parent_path());
        std::filesystem::copy_file(hostLibrary, host, std::filesystem::copy_options::overwrite_existing);
        return host.string();
    }

    template <class Fn>
    Fn Fake(char const* name) const {
        char* value = nullptr;
        EXPECT_EQ(OK, moduleSymFind(m_fake, name, &value)) << name;
        return reinterpret_cast<Fn>(value);
    }
    int32_t Count(FakeSWCounter c) const { return Fake<FakeSWCountProc>("FakeSWCount")(c); }
    ISWConnection* LastConnection() const { return Fake<FakeSWLastConnectionProc>("FakeSWLastConnection")(); }
    IFlexData* NewValue(int64_t id, int32_t size) const { return Fake<FakeSWNewValueProc>("FakeSWNewValue")(id, size); }
    int64_t ValueId(IFlexData const* value) const { return Fake<FakeSWValueIdProc>("FakeSWValueId")(value); }

    FakeAppInterface m_app;
    HostRootSandbox m_box;
    MODULE_ID m_fake = nullptr;
    int32_t m_liveAtStart = 0;
};
