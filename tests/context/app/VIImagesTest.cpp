/*
 * Checks opening a VI from an image held in memory, and producing such an image for a given
 * platform code. The fixture starts the server references, the link buckets and the contexts in
 * that order, stops them in reverse, and builds a small image that the opening tests turn into
 * handles. Loading depends on a global hook: ScopedLoader installs BareVILoader there for one
 * test, and without it an open fails. The image-producing test instead sets entries of
 * GetContextServices() and reads back what they were given.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "context/app/ContextStartup.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/VIImages.h"
#include "context/app/ZBContext.h"
#include "context/support/StartupTestSupport.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/report/FourCharCode.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

class VIImagesTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        InstallVIServerServices();
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        // The VIs loaded are found through their link objects.
        ASSERT_TRUE(CreateLinkBuckets());
        ASSERT_EQ(InitZBContexts(), mgNoErr);
        ImageSpec layout;
        layout.res = {TestRes(FourCC("LVSR"), 10, "the VI's record"), TestRes(FourCC("BDPW"), 0, "diagram")};
        image = layout.Build().bytes;
    }
    void TearDown() override {
        // Stops in the reverse order of SetUp, so the contexts are gone before the link buckets
        // and server references they were started on.
        UnInitZBContexts();
        DestroyLinkBuckets();
        VIServerRefsStop();
        StartupTest::TearDown();
    }

    Bytes image;
};

// A loader that makes a bare VI with its link object for any file.
MgErr BareVILoader(LinkIdentity const& id, RsrcFile_t**, LoadState* ls, VirtualInstrument** vi, int32_t) {
    // Held by a unique_ptr so that the VI is deleted if its link object cannot be made.
    std::unique_ptr<VirtualInstrument> made(NewVIOfType(VirtualInstrument::kStandardVI, id));
    MgErr err = mgNoErr;
    // When the VI itself could not be made, err is still zero; mFullErr then keeps the failure
    // from looking like success.
    if (!made || !NewVILinkObj(&err, ls, made.get(), kVIFileKind, id))
        return err ? err : mFullErr;
    *vi = made.release();
    // This is what lets the tests see a load as TestSetCount rising by one.
    AddToTestSet(*vi);
    return mgNoErr;
}

// The loader hook for the length of a test.
struct ScopedLoader {
    explicit ScopedLoader(decltype(gVILoadHooks.loadInstrument.load()) loader) {
        gVILoadHooks.loadInstrument.store(loader);
    }
    // Stores null rather than the hook found at construction, so two of these must not overlap.
    ~ScopedLoader() { gVILoadHooks.loadInstrument.store(nullptr); }
    // A copy's destructor would clear the hook while the original still needs it.
    ScopedLoader(ScopedLoader const&) = delete;
    ScopedLoader& operator=(ScopedLoader const&) = delete;
};

TEST_F(VIImagesTest, WithoutTheLoaderAnImageOpensAsAFailedLoad) {
    OwnedPath path = EnginePathOf("/c/vis/Main.vi");
    UHandle h = HandleOf(image);
    // Starts at a value other than 0, so the check below proves that the failing call resets it.
    uint32_t ref = 99;
    VirtualInstrument* vi = nullptr;
    const int32_t loaded = TestSetCount(gMyComputerZBContext);
    EXPECT_EQ(OpenVIFromImage(gMyComputerZBContext, h, nullptr, path.get(), &ref, &vi), kLoaderMissingErr);
    EXPECT_EQ(vi, nullptr);
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(TestSetCount(gMyComputerZBContext), loaded);
    // Even after a failed open the handle belongs to the caller.
    DSDisposeHandle(h);
}

TEST_F(VIImagesTest, AnImageLoadsItsVIOnceAndHandsBackAReference) {
    ScopedLoader const loader(BareVILoader);
    OwnedPath path = EnginePathOf("/c/vis/Main.vi");
    UHandle h = HandleOf(image);
    // Passed in and out: the 1 given here must survive beside the kImageLoadFlags that the call
    // adds.
    int32_t flags = 1;
    uint32_t ref = 0;
    VirtualInstrument* vi = nullptr;
    const int32_t loaded = TestSetCount(gMyComputerZBContext);
    ASSERT_EQ(OpenVIFromImage(gMyComputerZBContext, h, &flags, path.get(), &ref, &vi), mgNoErr);
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(flags, 1 | kImageLoadFlags);
    EXPECT_EQ(TextOf(vi->Identity().GetSimpleName()), "Main.vi");
    EXPECT_EQ(vi->Identity().GetContext(), gMyComputerZBContext);
    EXPECT_NE(ref, 0u);
    ASSERT_NE(ResolveVIRef(ref), nullptr);
    EXPECT_EQ(ResolveVIRef(ref)->vi, vi);
    EXPECT_EQ(TestSetCount(gMyComputerZBContext), loaded + 1);
    uint32_t again = 0;
    VirtualInstrument* same = nullptr;
    // The same path again finds the VI already loaded: the pointer is the same and the count does
    // not grow, but the caller gets a reference of its own.
    ASSERT_EQ(OpenVIFromImage(gMyComputerZBContext, h, nullptr, path.get(), &again, &same), mgNoErr);
    EXPECT_EQ(same, vi);
    EXPECT_NE(again, ref);
    EXPECT_EQ(TestSetCount(gMyComputerZBContext), loaded + 1);
    // The image stays the caller's.
    EXPECT_EQ(HandleText(h), std::string(image.begin(), image.end()));
    DSDisposeHandle(h);
}

TEST_F(VIImagesTest, BadImagesFailWithoutAVI) {
    OwnedPath path = EnginePathOf("/c/vis/Bad.vi");
    uint32_t ref = 99;
    // A non-null start value, so that a null after the call can only have been written by it.
    VirtualInstrument* vi = reinterpret_cast<VirtualInstrument*>(&ref);
    EXPECT_EQ(OpenVIFromImage(gMyComputerZBContext, nullptr, nullptr, path.get(), &ref, &vi), mgArgErr);
    UHandle empty = DSNewHandle(0);
    EXPECT_EQ(OpenVIFromImage(gMyComputerZBContext, empty, nullptr, path.get(), &ref, &vi), mgArgErr);
    DSDisposeHandle(empty);
    // Cuts from a single byte up to all but the last one, so that even one missing byte has to be
    // noticed.
    for (std::size_t cut : {std::size_t{1}, std::size_t{31}, image.size() / 2, image.size() - 1}) {
        SCOPED_TRACE(cut);
        UHandle truncated = HandleOf(Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut)));
        const MgErr err = OpenVIFromImage(gMyComputerZBContext, truncated, nullptr, path.get(), &ref, &vi);
        EXPECT_NE(err, mgNoErr);
        // A truncated image is a handle with content, so it must fail as bad data and not as a bad
        // argument like the null and empty handles above.
        EXPECT_NE(err, mgArgErr);
        EXPECT_EQ(ref, 0u);
        EXPECT_EQ(vi, nullptr);
        DSDisposeHandle(truncated);
    }
    // Without this service even the complete image cannot become a VI, and the answer is fnfErr.
    GetContextServices().findOrLoadVIByPath = nullptr;
    UHandle h = HandleOf(image);
    EXPECT_EQ(OpenVIFromImage(gMyComputerZBContext, h, nullptr, path.get(), &ref, &vi), fnfErr);
    DSDisposeHandle(h);
}

struct Flattened {
    int32_t flags = 0;
    uint32_t codeID = 0;
};
// The flattener installed below is a lambda without captures, so it hands its arguments to the
// test through this global.
Flattened gFlattened;

TEST_F(VIImagesTest, TheImageOfAVIForAPlatform) {
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(PStrOf("V.vi").data(), gMyComputerZBContext);
    VirtualInstrument& vi = *viOwned;
    UHandle out = nullptr;
    // Has to come before the service is installed: with no flattener the answer is mgNotSupported.
    EXPECT_EQ(GetVIImageForCodeID(&vi, &out, 0, FourCharCode("POWE"), nullptr), mgNotSupported);
    GetContextServices().flattenVIForCodeID = [](VirtualInstrument*, int32_t flags, int32_t* size, UHandle* bytes,
                                                 bool* copy, uint32_t codeID, ContextDeploymentRecord*) {
        gFlattened = {flags, codeID};
        *bytes = HandleOf(BytesOf("abcde"));
        *size = 5;
        *copy = true;
        return MgErr{mgNoErr};
    };
    // Broken for the whole test, so whether a report appears depends on the code asked for.
    GetContextServices().viIsBroken = [](VirtualInstrument const*) { return true; };
    EXPECT_EQ(GetVIImageForCodeID(nullptr, &out, 0, FourCharCode("POWE"), nullptr), mgArgErr);
    EXPECT_EQ(GetVIImageForCodeID(&vi, nullptr, 0, FourCharCode("POWE"), nullptr), mgArgErr);
    EXPECT_EQ(GetVIImageForCodeID(&vi, &out, 0, 0, nullptr), mgArgErr);
    m_reports.clear();
    ASSERT_EQ(GetVIImageForCodeID(&vi, &out, 0x7, FourCharCode("POWE"), nullptr), mgNoErr);
    // Only the two low bits of the caller's flags pass: 0x7 becomes 0x3, and kVIImageFlags is
    // added.
    EXPECT_EQ(gFlattened.flags, 0x3 | kVIImageFlags);
    EXPECT_EQ(gFlattened.codeID, FourCharCode("POWE"));
    // The result is a four-byte length, high byte first, and then the five bytes, 9 in all. The
    // literal is split because a, b, c, d and e are hex digits and would otherwise be read as part
    // of \x05.
    EXPECT_EQ(HandleText(out), std::string("\0\0\0\x05" "abcde", 9));
    EXPECT_FALSE(m_reports.contains(" is broken"));
    ASSERT_EQ(GetVIImageForCodeID(&vi, &out, 0, kZBProcessorCode, nullptr), mgNoErr);
    // A broken VI is reported for the processor's own code, while the POWE request above stayed
    // silent.
    EXPECT_TRUE(m_reports.contains(" is broken"));
    DSDisposeHandle(out);
}

}  // namespace ZB_FILE_LOCAL
