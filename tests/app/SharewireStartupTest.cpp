// The data connections in the running engine: the start-up binds the
// protocol library and makes the user-session manager that the class
// factory hands out; the shutdown tells the data-connection library once
// and takes both down.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "app/SandboxedEngine.h"
#include "data/viflex/CQLLStr.h"
#include "editor/appres/ZBClassInstance.h"
#include "diagram/calls/MachineAliasResolve.h"
#include "execsupp/fileio/RefnumValidity.h"
#include "execsupp/sharewire/SharewireBaseClass.h"
#include "execsupp/sharewire/SharewirePrims.h"
#include "execsupp/sharewire/SharewireProperties.h"
#include "execsupp/sharewire/SharewireURL.h"
#include "execsupp/sharewire/TavroSession.h"
#include "execsupp/sharewire/UserSessionManager.h"
#include "execsupp/testlib/FakeSharewireControl.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "manager/text/StringLStr.h"
#include "platform/PlatformModules.h"

namespace ZB_FILE_LOCAL {

// The engine's resource folder.
constexpr char kResourceFolder[] = "/c/ql-rt/system";

class SharewireStartupTest : public testing::Test {
protected:
    MODULE_ID Place(char const* hostLibrary, char const* name) {
        std::filesystem::path const host = m_box.Host(std::string(kResourceFolder) + "/" + name);
        std::filesystem::create_directories(host.parent_path());
        std::filesystem::copy_file(hostLibrary, host, std::filesystem::copy_options::overwrite_existing);
        return VxLoadLibraryFromPath(host.c_str(), 0);
    }
    template <class Fn>
    static Fn Sym(MODULE_ID library, char const* name) {
        char* value = nullptr;
        EXPECT_EQ(OK, moduleSymFind(library, name, &value)) << name;
        return reinterpret_cast<Fn>(value);
    }

    HookSlotsRestored m_hooks;
    HostRootSandbox m_box;
};

HRESULT Provider(IQLStr const*, ISWUnknown** out) {
    *out = nullptr;
    return 77;
}

TEST_F(SharewireStartupTest, TheEngineStartsAndEndsTheDataConnectionServices) {
    MODULE_ID const fake = Place(ZB_FAKE_SHAREWIRE, kSharewireLibraryName);
    MODULE_ID const tavro = Place(ZB_FAKE_TAVRO, kTavroLibraryName);
    ASSERT_NE(fake, nullptr);
    ASSERT_NE(tavro, nullptr);
    Sym<FakeSWResetProc>(fake, "FakeSWReset")();
    auto const count = Sym<FakeSWCountProc>(fake, "FakeSWCount");
    auto const tavroCounts = Sym<void (*)(int32_t*)>(tavro, "FakeTavroCounts");
    int32_t const live = count(kFakeSWLiveObjects);

    MgErr const started = StartEngine(m_box);
    ASSERT_EQ(started, mgNoErr);
    AutoPath folder(FEmptyPath(nullptr));
    ASSERT_EQ(mgNoErr, FResDir(folder.Get()));
    EXPECT_EQ(PathTextString(folder.Get()), kResourceFolder);

    // Class 2 of the class factory: the registry the start-up made.
    auto* mgr = static_cast<IZBUserSessionManager*>(CreateZBClassInstance(2));
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr, static_cast<IZBUserSessionManager*>(GetUserSessionManager()));
    {
        CQLLStr name("user");
        EXPECT_EQ(mgr->RegisterSessionProvider(&name, Provider), S_OK);
        ISWUnknown* out = nullptr;
        EXPECT_EQ(mgr->GetUserSession(&name, nullptr, &out), 77);
    }

    // The protocol library was bound by the start-up.
    ITavroSession* session = GetTavroSession();
    ASSERT_NE(session, nullptr);
    session->Release();
    std::array<int32_t, 4> counts{};
    tavroCounts(counts.data());
    EXPECT_EQ(counts[0], 1);

    // A connection of the library, made and released.
    auto* connection = new SharewireBaseClass;
    EXPECT_EQ(connection->LoadResult(), mgNoErr);
    connection->Release();

    StopEngine(started);
    EXPECT_EQ(count(kFakeSWTerminations), 1);
    EXPECT_EQ(count(kFakeSWLiveObjects), live);
    tavroCounts(counts.data());
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(CreateZBClassInstance(2), nullptr);
    VxFreeLibrary(tavro, 0);
    VxFreeLibrary(fake, 0);
}

TEST_F(SharewireStartupTest, TheStartUpInstallsThePrimitivesAndTheBorrowedObjects) {
    MODULE_ID const fake = Place(ZB_FAKE_SHAREWIRE, kSharewireLibraryName);
    ASSERT_NE(fake, nullptr);
    Sym<FakeSWResetProc>(fake, "FakeSWReset")();
    MgErr const started = StartEngine(m_box);
    ASSERT_EQ(started, mgNoErr);
    EXPECT_EQ(gSharewireURLHooks.resolveMachineAlias.load(), &ResolveMachineAlias);
    for (int32_t slot : {641, 642, 643, 644, 755, 756})
        EXPECT_NE(GenCallbackSlotRoutine(slot), 0u) << slot;
    EXPECT_EQ(GenCallbackSlotRoutine(641), reinterpret_cast<uintptr_t>(&RTSWireRefOpen));
    EXPECT_EQ(GenCallbackSlotRoutine(756), reinterpret_cast<uintptr_t>(&SharewireSetProperty));

    // The socket's cookie lives in the jar the start-up made.
    auto* socket = static_cast<IQLAsyncSocket*>(CreateZBClassInstance(1));
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->Listen(), E_NOTIMPL);
    socket->Release();
    auto* provider = static_cast<IQLAsyncSocketThreadProvider*>(CreateZBClassInstance(8));
    ASSERT_NE(provider, nullptr);
    provider->Release();

    // A refnum of the open primitive is a live refnum until the shutdown.
    auto const open = reinterpret_cast<decltype(&RTSWireRefOpen)>(GenCallbackSlotRoutine(641));
    LStrHandle text = nullptr;
    ASSERT_EQ(LStrFromPtr(&text, 11, "ni://h/item"), mgNoErr);
    DiagramSWParamBlock pb{};
    uint32_t refnum = 0;
    EXPECT_EQ(open(&refnum, &text, kSWInputURL, 0, 60000, &pb), 55);
    auto const valid = GetRefnumValidityHooks().sharewire.load();
    ASSERT_NE(valid, nullptr);
    EXPECT_TRUE(valid(refnum));
    EXPECT_FALSE(valid(refnum + 1));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));

    StopEngine(started);
    EXPECT_EQ(Sym<FakeSWCountProc>(fake, "FakeSWCount")(kFakeSWTerminations), 1);
    VxFreeLibrary(fake, 0);
}

}  // namespace ZB_FILE_LOCAL
