// The linker, the VI objects and the application resources as the running
// engine wires them: the hooks that the real start-up installs, asked the
// way their callers ask them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/SandboxedEngine.h"
#include "context/app/ZBContext.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/VIHierarchyDigest.h"
#include "context/target/ZBTarget.h"
#include "data/core/FlatTDForms.h"
#include "editor/appres/AppResFiles.h"
#include "editor/appres/AppResServices.h"
#include "editor/base/LinkObjBuckets.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/EventFilter.h"
#include "linker/base/LoadState.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/report/FourCharCode.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/StringCPStr.h"
#include "objmgr/core/ObjMgrServices.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/download/RTVISignatures.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "support/PathTestSupport.h"
#include "support/VITestSupport.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDGUID.h"
#include "typedesc/support/FlatTestSupport.h"
#include "vi/VILinkHooks.h"

namespace ZB_FILE_LOCAL {

// Over the engine's own resource file.
class LinkerWiringTest : public SandboxedEngineTest {
protected:
    static void SetUpTestSuite() { StartSuite(true); }
    void SetUp() override {
        SandboxedEngineTest::SetUp();
        m_context = ZBContextList().First();
        ASSERT_NE(m_context, nullptr);
    }
    // The link object's removal disposes of its VI.
    void TearDown() override {
        if (m_link)
            m_link->RemoveRecurse();
        else
            delete m_vi;
    }

    // A VI of the name at /c/<name> in the main context, with its link
    // object in the linker's table.
    VILinkObj* LinkedVI(char const* name) {
        std::string const pascal = std::string(1, static_cast<char>(std::strlen(name))) + name;
        OwnedPath const path(NewPath(0, {"c", name}));
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>(pascal.c_str()), m_context, path.get()).release();
        MgErr err = mgNoErr;
        m_link = NewVILinkObj(&err, nullptr, m_vi, kVIFileKind, m_vi->Identity());
        EXPECT_EQ(err, mgNoErr);
        return m_link;
    }

    ZBContext* m_context = nullptr;
    VirtualInstrument* m_vi = nullptr;
    VILinkObj* m_link = nullptr;
};

// The status word of a VI's link object carries bit 0x1 while its creation
// is incomplete; a completed object has it clear, and then a VI without a
// library reference is in good link state.
TEST_F(LinkerWiringTest, TheStatusWordOfALinkObjectTellsAnIncompleteCreation) {
    VILinkObj* const obj = LinkedVI("status.vi");
    ASSERT_NE(obj, nullptr);
    auto const status = gVILinkHooks.linkObjStatus.load();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status(obj) & 0x1u, 0u);
    EXPECT_EQ(m_vi->GetBadState(0, 0, 0), 0);
    obj->SetDynFlags(kLinkObjIncomplete);
    EXPECT_EQ(status(obj) & 0x1u, 0x1u);
    obj->ClearDynFlags(kLinkObjIncomplete);
}

// The linker's own table as the shell walks it: the VI's link object sits
// in the bucket of its identity, in the VI's context; while a load is under
// way the loop holds the events that wait for loads.
TEST_F(LinkerWiringTest, TheShellWalksTheLinkersBucketsAndSeesALoadUnderWay) {
    VILinkObj* const obj = LinkedVI("walked.vi");
    ASSERT_NE(obj, nullptr);
    auto const table = GetMainEventServices().linkObjBuckets;
    ASSERT_NE(table, nullptr);
    LinkObjBuckets* const buckets = table();
    ASSERT_NE(buckets, nullptr);
    int32_t const bucket = obj->Identity().GetHash();
    int32_t found = -1;
    for (int32_t i = 0; i < buckets->Count(bucket); ++i)
        if (buckets->Context(bucket, i) == m_context)
            found = i;
    EXPECT_GE(found, 0);

    EXPECT_FALSE(LoopMaskIsBusy(kWQHoldWhileLoading));
    {
        TempLoadState const load(obj->Identity(), 0);
        EXPECT_TRUE(GetMainEventServices().loadUnderWay());
        EXPECT_TRUE(LoopMaskIsBusy(kWQHoldWhileLoading));
    }
    EXPECT_FALSE(GetMainEventServices().loadUnderWay());
}

// What the link identity of a loaded VI gives the layers below: the path of
// a typedef of that name in its context (42 for a name not loaded, or
// loaded in another context), the URL of the context's target, and the
// path of the link object that a host's failed close names.
TEST_F(LinkerWiringTest, ALoadedVIsIdentityGivesItsPathAndItsTargetsURL) {
    VILinkObj* const obj = LinkedVI("typedef.ctl");
    ASSERT_NE(obj, nullptr);
    auto const find = GetTDServices().findTypedefPath;
    ASSERT_NE(find, nullptr);
    struct Case {
        char const* name;
        ZBContext* context;
        MgErr err;
    } const cases[] = {
        {"typedef.ctl", m_context, mgNoErr},
        {"other.ctl", m_context, bogusError},
        {"typedef.ctl", nullptr, bogusError},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CPStrList names;
        std::string const pascal = std::string(1, static_cast<char>(std::strlen(c.name))) + c.name;
        ASSERT_EQ(names.Insert(reinterpret_cast<unsigned char const*>(pascal.c_str()), -1), mgNoErr);
        Path_t** path = nullptr;
        EXPECT_EQ(find(names, c.context, &path), c.err);
        if (c.err == mgNoErr) {
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(FPathCmp(path, obj->Identity().GetPath()), 0);
            EXPECT_NE(path, obj->Identity().GetPath());
        }
        FDestroyPath(&path);
    }

    auto const targetURL = GetObjMgrServices().objectTargetURL;
    ASSERT_NE(targetURL, nullptr);
    std::string url;
    ASSERT_TRUE(targetURL(obj, &url));
    unsigned char const* const expected = m_context->GetZBTarget()->URL();
    EXPECT_EQ(url, std::string(reinterpret_cast<char const*>(expected + 1), expected[0]));
    EXPECT_FALSE(targetURL(nullptr, &url));

    auto const linkPath = GetRTBuildHooks().linkObjPath;
    ASSERT_NE(linkPath, nullptr);
    EXPECT_EQ(linkPath(obj), obj->Identity().GetPath());
}

// Opening a document asks whether the file is a VI-library archive by the
// type of its resource file: an archive is one, a VI another type, a
// missing file none.
TEST_F(LinkerWiringTest, ADocumentIsLocatedByTheTypeOfItsFile) {
    std::filesystem::path const fixtures(ZB_FIXTURE_DIR);
    std::filesystem::copy_file(fixtures / "demo.zbl", s_sandbox->Host("/c/demo.zbl"));
    std::filesystem::copy_file(fixtures / "sub.vi", s_sandbox->Host("/c/sub.vi"));
    auto const locate = GetMainEventServices().locateVIFile;
    ASSERT_NE(locate, nullptr);
    struct Case {
        char const* name;
        MgErr err;
    } const cases[] = {
        {"demo.zbl", mgNoErr},
        {"sub.vi", 13},
        {"missing.zbl", fnfErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedPath const path(NewPath(0, {"c", c.name}));
        EXPECT_EQ(locate(m_context, path.get(), FourCharCode("ZBAR")), c.err);
    }
    EXPECT_EQ(locate(m_context, nullptr, FourCharCode("ZBAR")), mgArgErr);
    std::filesystem::remove(s_sandbox->Host("/c/demo.zbl"));
    std::filesystem::remove(s_sandbox->Host("/c/sub.vi"));
}

// A VI's hierarchy digest is made of its signature (the one a host's
// download left, else its identifier) or of its identifier.
TEST_F(LinkerWiringTest, AVIsDigestValuesAreItsSignatureAndItsIdentifier) {
    std::unique_ptr<VirtualInstrument> const vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x09" "digest.vi"));
    _TDGUID guid;
    guid.data1 = 0x01020304;
    guid.data4[7] = 0x55;
    vi->SetGUID(guid);
    uint8_t identifier[16];
    MakeFlatGUID(identifier, guid);
    auto const value = GetExecBehaviorServices().viDigestValue;
    ASSERT_NE(value, nullptr);
    RTVISignature kept{};
    std::fill(std::begin(kept.bytes), std::end(kept.bytes), uint8_t{0xA5});
    struct Case {
        char const* what;
        bool downloaded;
        int32_t selector;
        uint8_t const* expected;
    } const cases[] = {
        {"signature of a download", true, 0, kept.bytes},
        {"signature without one", false, 0, identifier},
        {"identifier", true, 1, identifier},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.downloaded)
            gRTCachedVISignaturesList[vi.get()] = kept;
        unsigned char out[16] = {};
        value(vi.get(), c.selector, out);
        EXPECT_EQ(std::memcmp(out, c.expected, sizeof out), 0);
        gRTCachedVISignaturesList.erase(vi.get());
    }
    // The digest of the one identifier differs from that of zero bytes.
    LStr** digest = nullptr;
    ASSERT_EQ(ComputeVIHierarchyDigest(vi.get(), &digest, 0, 0, 1), mgNoErr);
    ASSERT_NE(digest, nullptr);
    ASSERT_EQ((*digest)->cnt, 16);
    uint8_t const zero[16] = {};
    EXPECT_NE(std::memcmp((*digest)->str, zero, sizeof zero), 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(digest));
}

// A block of flat descriptors that names a VI as its owner is read in the
// context of the VI's link identity.
TEST_F(LinkerWiringTest, ABlockOwnedByAVIIsReadInTheVIsContext) {
    std::unique_ptr<VirtualInstrument> const vi =
        NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "owner.vi"), m_context);
    uint32_t const id = RegisterFlatTDOwner(vi.get());
    ASSERT_NE(id, 0u);
    auto const desc = flat::I32();
    DSHandle block = DSNewHClr(static_cast<uint32_t>(12 + desc.size()));
    ASSERT_NE(block, nullptr);
    zb::StoreNative<uint32_t>(*block + 8, id);
    std::memcpy(*block + 12, desc.data(), desc.size());
    TDR td;
    ZBContext* context = nullptr;
    EXPECT_EQ(TDRFromOwnedFlatHandle(block, 12, &td, &context), mgNoErr);
    EXPECT_EQ(context, m_context);
    EXPECT_FALSE(td.IsEmpty());
    UnregisterFlatTDOwner(id);
    DSDisposeHandle(block);
}

// The untitled names of VIs take their base from string list 301 of the
// engine's resource file, by VI type; releasing the file for the host
// closes it, after which no base name is found.
TEST_F(LinkerWiringTest, UntitledNamesComeFromTheResourceFileUntilItIsReleased) {
    ASSERT_NE(AppResFile(), nullptr);
    struct Case {
        int32_t type;
        char const* base;
    } const cases[] = {{1, "OK"}, {2, "Cancel"}, {4, "No"}, {0, ""}, {27, ""}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type);
        unsigned char base[256];
        UntitledBaseName(c.type, base);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(base + 1), base[0]), c.base);
    }

    auto const release = GetRTCommandHooks().releaseAppRes;
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release(), mgNoErr);
    EXPECT_EQ(AppResFile(), nullptr);
    unsigned char base[256];
    UntitledBaseName(1, base);
    EXPECT_EQ(base[0], 0);
    // A second release finds nothing open.
    EXPECT_EQ(release(), mgNoErr);
    EXPECT_TRUE(OpenAppResources());
    ASSERT_NE(AppResFile(), nullptr);
}

}  // namespace ZB_FILE_LOCAL
