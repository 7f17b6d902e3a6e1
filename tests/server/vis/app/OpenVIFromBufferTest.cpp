// Method 2038: who may open a VI from a buffer, the checks on the buffer and
// the path, and what reaches the loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/TargetRefRequests.h"
#include "context/app/ThisApp.h"
#include "linker/base/LoadState.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathText.h"
#include "manager/text/StringSupport.h"
#include "manager/text/ZBSubString.h"
#include "platform/HostRootSandbox.h"
#include "server/net/PeerConnection.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/app/AppMethods.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/app/OpenVIFromBuffer.h"
#include "support/LStrTestSupport.h"
#include "support/PathTestSupport.h"
#include "support/RsrcTestSupport.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

std::string PathText(Path_t** path) {
    LStrHandle text = nullptr;
    EXPECT_EQ(FPathToDSString(path, &text), mgNoErr);
    std::string const out = LStrText(text);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return out;
}

// Installs the TCP access list of the context through property 27.
void SetTcpAccess(AppRefCore* app, std::string const& entry) {
    LStrArrayHandle list = nullptr;
    ASSERT_EQ(LStrArraySetSize(&list, 1), mgNoErr);
    ASSERT_EQ(LStrHandleSetFromBuf(&(*list)->elt[0], entry.data(), static_cast<int32_t>(entry.size())), mgNoErr);
    EXPECT_EQ(AppSetAttribute(app, 27, &list, nullptr), mgNoErr);
    LStrArraySetSize(&list, 0);
}

// What the loader was asked for.
struct LoadCall {
    std::string name;
    std::string path;
    uint32_t loadState = 0;
};

class OpenVIFromBufferTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        s_calls.clear();
        GetContextServices().findOrLoadVIByPath = [](VIIdentityRef const* id, uint32_t, int32_t,
                                                     VirtualInstrument**, RsrcFile_t*) -> MgErr {
            LoadCall call;
            call.name.assign(reinterpret_cast<char const*>(id->name + 1), id->name[0]);
            if (id->path) {
                call.path = PathText(id->path);
            }
            call.loadState = gLoadState ? gLoadState->Flags() : 0xFFFFFFFFu;
            s_calls.push_back(call);
            return kLoadFailed;
        };
        ImageSpec spec;
        spec.fileType = FourCC("ZBIN");
        spec.res = {TestRes(FourCC("ZBSR"), 0, std::string(120, '\0'))};
        m_image = spec.Build().bytes;
    }
    void TearDown() override {
        GetContextServices() = m_services;
        VisTest::TearDown();
    }
    AppRefCore* App() { return &m_chain->context->App(); }
    LStrHolder Buffer(Bytes const& bytes) {
        return HeldLStr(std::string(bytes.begin(), bytes.end()));
    }
    // Method 2038 with the records given (null: absent).
    MgErr Call(LStrHandle bytes, Path_t** path, int32_t* loadState, uint32_t options = PropMethOptions::kLocalCaller,
               Connection const* conn = nullptr, uint32_t* ref = nullptr) {
        ZBObjParamRec recs[5];
        recs[1].data = ref;
        recs[2].data = bytes ? &bytes : nullptr;
        recs[3].data = path ? &path : nullptr;
        recs[4].data = loadState;
        return AppDoMethodImplementation(App(), 2038, 5, recs, PropMethOptions(options), nullptr, nullptr, conn);
    }

    static constexpr MgErr kLoadFailed = 1003;
    ContextServices const m_services = GetContextServices();
    static inline std::vector<LoadCall> s_calls;
    Bytes m_image;
};

TEST_F(OpenVIFromBufferTest, RemoteCallersNeedAPeerTheAccessListAdmits) {
    LStrHolder bytes = Buffer(m_image);
    OwnedPath path(NewPath(0, {"c", "v", "Main.vi"}));
    PeerConnection peer(0x0A000001u);  // 10.0.0.1
    EXPECT_EQ(Call(bytes.get(), path.get(), nullptr, 0, nullptr), 1032);
    SetTcpAccess(App(), "-10.0.0.1");
    EXPECT_EQ(Call(bytes.get(), path.get(), nullptr, 0, &peer), 1032);
    EXPECT_TRUE(s_calls.empty());
    SetTcpAccess(App(), "+10.0.0.1");
    EXPECT_EQ(Call(bytes.get(), path.get(), nullptr, 0, &peer), kLoadFailed);
    EXPECT_EQ(s_calls.size(), 1u);
    // A local caller needs no connection.
    EXPECT_EQ(Call(bytes.get(), path.get(), nullptr), kLoadFailed);
    EXPECT_EQ(s_calls.size(), 2u);
}

TEST_F(OpenVIFromBufferTest, TheVILoadsUnderItsPathWithTheLoadStateHeld) {
    LStrHolder bytes = Buffer(m_image);
    OwnedPath path(NewPath(0, {"c", "v", "Main.vi"}));
    int32_t state = 0x40;
    uint32_t ref = 5;
    EXPECT_EQ(Call(bytes.get(), path.get(), &state, PropMethOptions::kLocalCaller, nullptr, &ref), kLoadFailed);
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(s_calls[0].name, "Main.vi");
    EXPECT_EQ(s_calls[0].path, "/c/v/Main.vi");
    EXPECT_EQ(s_calls[0].loadState, 0x40u);
    EXPECT_EQ(ref, 0u);
    LoadState* const outer = gLoadState;
    EXPECT_EQ(Call(bytes.get(), path.get(), nullptr), kLoadFailed);
    EXPECT_EQ(s_calls[1].loadState, 0u);
    EXPECT_EQ(gLoadState, outer);
}

TEST_F(OpenVIFromBufferTest, ANameAloneGoesIntoTheVIFolder) {
    LStrHolder bytes = Buffer(m_image);
    OwnedPath name(NewPath(1, {"Sub.vi"}));
    EXPECT_EQ(Call(bytes.get(), name.get(), nullptr), kLoadFailed);
    ASSERT_EQ(s_calls.size(), 1u);
    OwnedPath folder(NewPath(0, {}));
    ASSERT_EQ(FAppPath(folder.get()), mgNoErr);
    ASSERT_EQ(FAppendName(folder.get(), reinterpret_cast<unsigned char const*>("\x06Sub.vi")), mgNoErr);
    EXPECT_EQ(s_calls[0].name, "Sub.vi");
    EXPECT_EQ(s_calls[0].path, PathText(folder.get()));
}

TEST_F(OpenVIFromBufferTest, TheVIFolderComesFromTheTargetsKeys) {
    HostRootSandbox root;
    LStrHolder bytes = Buffer(m_image);
    OwnedPath name(NewPath(1, {"Sub.vi"}));
    {
        TestConfig config;
        config.SetPath("RTTarget.ApplicationPath", "/c/ql-rt/startup/startup.zbx");
        EXPECT_EQ(Call(bytes.get(), name.get(), nullptr), kLoadFailed);
        config.SetPath("RTTarget.VIPath", "/c/vis");
        EXPECT_EQ(Call(bytes.get(), name.get(), nullptr), kLoadFailed);
    }
    ASSERT_EQ(s_calls.size(), 2u);
    EXPECT_EQ(s_calls[0].path, "/c/ql-rt/startup/Sub.vi");
    EXPECT_EQ(s_calls[1].path, "/c/vis/Sub.vi");
}

TEST_F(OpenVIFromBufferTest, PathsThatStepAsideAreRefused) {
    LStrHolder bytes = Buffer(m_image);
    struct Case {
        char const* what;
        int type;
        std::initializer_list<std::string> names;
    };
    const Case cases[] = {
        {"an up-step inside", 0, {"c", "..", "etc", "Main.vi"}},
        {"a dot", 0, {"c", ".", "Main.vi"}},
        {"an empty name", 0, {"c", "", "Main.vi"}},
        {"a separator in a name", 0, {"c", "a/b.vi"}},
        {"a relative path of two names", 1, {"v", "Main.vi"}},
        {"an up-step alone", 1, {".."}},
        {"no names", 0, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedPath path(NewPath(c.type, c.names));
        EXPECT_EQ(Call(bytes.get(), path.get(), nullptr), mgArgErr);
    }
    EXPECT_EQ(Call(bytes.get(), nullptr, nullptr), mgArgErr);
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(OpenVIFromBufferTest, BuffersAreCheckedBeforeAnythingLoads) {
    OwnedPath path(NewPath(0, {"c", "v", "Main.vi"}));
    EXPECT_EQ(Call(nullptr, path.get(), nullptr), mgArgErr);
    LStrHolder empty = HeldLStr("");
    EXPECT_EQ(Call(empty.get(), path.get(), nullptr), mgArgErr);
    // A count beyond the handle's bytes.
    LStrHolder lying = HeldLStr("ZBIN");
    (*lying.get())->cnt = 4096;
    EXPECT_EQ(Call(lying.get(), path.get(), nullptr), mgArgErr);
    (*lying.get())->cnt = kOpenVIBufferLimit + 1;
    EXPECT_EQ(Call(lying.get(), path.get(), nullptr), mgArgErr);
    (*lying.get())->cnt = 4;
    // Bytes that are no resource file, and every cut of a good one.
    EXPECT_NE(Call(lying.get(), path.get(), nullptr), mgNoErr);
    for (std::size_t cut : {std::size_t{1}, std::size_t{31}, m_image.size() / 2, m_image.size() - 1}) {
        SCOPED_TRACE(cut);
        LStrHolder part = Buffer(Bytes(m_image.begin(), m_image.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_NE(Call(part.get(), path.get(), nullptr), mgNoErr);
    }
    EXPECT_TRUE(s_calls.empty());
}

}  // namespace ZB_FILE_LOCAL
