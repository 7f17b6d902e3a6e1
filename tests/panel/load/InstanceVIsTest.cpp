// Instance VIs: the owner's index, loading an instance from its owner's
// resource under the instance flags, and the instances an owner does not
// refer to or that are already in memory.

#include "linker/base/LoadState.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/locate/VILoadHooks.h"
#include "manager/resfile/ResFileMap.h"
#include "panel/load/InstanceVIIndex.h"
#include "panel/load/InstanceVIs.h"
#include "panel/load/VIFileFixture.h"
#include "panel/load/VIResourceBytes.h"
#include "support/VITestSupport.h"
#include "vi/InstanceVINames.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

// Checks how the index of an owner's instance VIs is parsed and how instances are loaded from
// their bytes. Each test instance is a small resource file image whose kMarker resource holds one
// byte. FakeLoader, installed as the load hook, reads that byte back from the file it is handed,
// which shows which instance was opened, and records the load flags and path. The VIs it makes
// keep their files open, so TearDown has to close these before the VIs are freed.
constexpr uint32_t kMarker = FourCharCode("MARK");

// Lays out an index: a field of 256 bytes with the owner's name behind its length byte, the count
// at 256 and the numbers from 260. Two numbers give 268 bytes. The count is passed separately from
// the numbers so that a test can make them disagree.
Bytes Index(std::string const& owner, int32_t count, std::vector<int32_t> const& numbers) {
    Bytes b(256);
    b[0] = static_cast<uint8_t>(owner.size());
    std::memcpy(b.data() + 1, owner.data(), owner.size());
    Put32(b, 256, static_cast<uint32_t>(count));
    for (int32_t n : numbers)
        Put32(b, b.size(), static_cast<uint32_t>(n));
    return b;
}

TEST(InstanceVIIndexTest, CountsAreCheckedAgainstTheBytes) {
    struct Case {
        char const* what;
        Bytes bytes;
        MgErr err;
        size_t numbers;
    };
    // Ends after three of the four bytes of the count, so reading the count would run past the
    // end.
    Bytes const shortField(259);
    // A count of 3 needs 12 bytes where 8 are there. The huge count needs more bytes than 32 bits
    // can express, so a size worked out in 32 bits would wrap around.
    Case const cases[] = {
        {"three numbers in eight bytes", Index("Own", 3, {1, 2}), kShortResourceErr, 0},
        {"negative count", Index("Own", -1, {1}), kShortResourceErr, 0},
        {"field without count", shortField, kShortResourceErr, 0},
        {"empty", Index("Own", 0, {}), mgNoErr, 0},
        {"two", Index("Own", 2, {5, 9}), mgNoErr, 2},
        {"a huge count", Index("Own", 0x7FFFFFFF, {1}), kShortResourceErr, 0},
    };
    for (Case const& c : cases) {
        InstanceVIIndex index;
        EXPECT_EQ(ParseInstanceVIIndex(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &index), c.err)
            << c.what;
        // A refused index leaves no numbers behind, so a caller cannot work through half a list.
        EXPECT_EQ(index.numbers.size(), c.numbers) << c.what;
    }
    InstanceVIIndex index;
    Bytes const two = Index("Own", 2, {5, 9});
    ASSERT_EQ(ParseInstanceVIIndex(two.data(), static_cast<uint32_t>(two.size()), &index), mgNoErr);
    EXPECT_EQ(index.numbers, (std::vector<int32_t>{5, 9}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(index.ownerName + 1), index.ownerName[0]), "Own");
}

// The loader the tests install: records what it was asked and makes a VI
// of the identity that keeps the file, like the real one.
struct FakeLoader {
    // The hook is a plain function without an object, so Load finds the fixture's loader through
    // this pointer. It must be set before the hook is installed.
    static FakeLoader*& Current() {
        static FakeLoader* current = nullptr;
        return current;
    }
    static MgErr Load(LinkIdentity const& id, RsrcFile_t** filep, LoadState* ls, VirtualInstrument** vi, int32_t) {
        FakeLoader& self = *Current();
        RsrcFile_t* const file = *filep;
        UHandle h = nullptr;
        // A file without the marker is recorded as 0, so the list still gets one entry per call.
        self.markers.push_back(RGet(file, kMarker, 0, &h) == mgNoErr && h ? (*h)[0] : 0);
        self.flags.push_back(ls->Flags());
        self.paths.push_back(PathText(id.GetPath()));
        // A failure is returned only after the call has been recorded, and without keeping the
        // file, which stays with the caller to close.
        if (self.fail)
            return self.fail;
        self.vis.push_back(NewTestVI(id.GetSimpleName(), id.GetContext(), id.GetPath()));
        // The VI holds the file's reference number from here on, so the file must stay open as
        // long as the VI may read from it.
        self.vis.back()->SetResourceFile(static_cast<int32_t>(RsrcRefnumCookie(file)));
        *vi = self.vis.back().get();
        return mgNoErr;
    }
    // A null path and one that cannot be converted both give an empty text.
    static std::string PathText(Path_t** p) {
        char text[kFileSystemStringSize] = {};
        return p && FPathToFileSystemCStr(p, text) == mgNoErr ? text : "";
    }

    std::vector<int> markers;
    std::vector<uint32_t> flags;
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<VirtualInstrument>> vis;
    MgErr fail = mgNoErr;
};

class InstanceVIsTest : public VIFileTest {
protected:
    void SetUp() override {
        VIFileTest::SetUp();
        FakeLoader::Current() = &m_loader;
        gVILoadHooks.loadInstrument.store(FakeLoader::Load);
    }
    void TearDown() override {
        gVILoadHooks.loadInstrument.store(nullptr);
        for (auto& vi : m_loader.vis) {
            // The VI lets go of its reader before the file is closed, so it is not left reading
            // from a closed file.
            vi->DropResourceReader();
            RCloseFile(RsrcRefnumFromCookie(static_cast<MagicCookie_t>(vi->GetResourceFile())));
        }
        m_loader.vis.clear();
        FakeLoader::Current() = nullptr;
        VIFileTest::TearDown();
    }
    // The name is built from the owner's name Own and the number, while the path is that of the
    // owner's file, since an instance has no file of its own.
    LinkIdentity Instance(int32_t n) {
        unsigned char name[256] = {};
        MakeInstanceVIName(reinterpret_cast<unsigned char const*>("\x03Own"), n, name);
        OwnedPath owner = EnginePath("/c/v/owner.vi");
        return LinkIdentity(name, A(), owner.get(), LinkIdentity::kArchiveUnknown);
    }
    // Gives a handle holding a whole resource file with the marker in it. The caller disposes of
    // it.
    UHandle InstanceBytes(uint8_t marker) {
        Bytes const image = ImageOf({{kMarker, 0, {marker}}});
        UHandle h = DSNewHandle(static_cast<int32_t>(image.size()));
        std::memcpy(*h, image.data(), image.size());
        return h;
    }

    FakeLoader m_loader;
};

TEST_F(InstanceVIsTest, AnInstanceLoadsFromItsBytesUnderTheInstanceFlags) {
    UHandle bytes = InstanceBytes(11);
    // The state carries flags of its own, so the test can tell which of them reach the loader.
    LoadState ls(0x100000 | 0x1, A());
    MgErr err = 99;
    VirtualInstrument* vi = ExtractAndLoadInstanceVI(&err, Instance(1), bytes, &ls);
    // The bytes stay the caller's after the call, whether the load worked or not.
    DSDisposeHandle(bytes);
    EXPECT_EQ(err, mgNoErr);
    ASSERT_NE(vi, nullptr);
    ASSERT_EQ(m_loader.markers.size(), 1u);
    EXPECT_EQ(m_loader.markers[0], 11);
    // The loader sees the fixed instance flags and, of the caller's, only the kept one. The others
    // are hidden during the load and come back afterwards.
    EXPECT_EQ(m_loader.flags[0], kInstanceVILoadFlags | kInstanceVIKeptLoadFlag);
    EXPECT_EQ(ls.Flags(), 0x100000u | 0x1u) << "the caller's flags come back";
    unsigned char name[256] = {};
    MakeInstanceVIName(reinterpret_cast<unsigned char const*>("\x03Own"), 1, name);
    EXPECT_EQ(m_loader.paths[0], "/c/v/owner.vi/" + std::string(reinterpret_cast<char*>(name + 1), name[0]))
        << "the instance's folder is its owner's file";
}

TEST_F(InstanceVIsTest, AFailedLoadGivesItsErrorAndClosesTheFile) {
    m_loader.fail = 42;
    UHandle bytes = InstanceBytes(1);
    MgErr err = mgNoErr;
    // A null load state is allowed; the function then works with one of its own.
    EXPECT_EQ(ExtractAndLoadInstanceVI(&err, Instance(1), bytes, nullptr), nullptr);
    DSDisposeHandle(bytes);
    EXPECT_EQ(err, 42);
    EXPECT_EQ(m_loader.flags.at(0), kInstanceVILoadFlags) << "a temporary load state of flags 0";
    // Without a loader the call fails with an error of its own instead of calling through a null
    // hook.
    gVILoadHooks.loadInstrument.store(nullptr);
    bytes = InstanceBytes(1);
    EXPECT_EQ(ExtractAndLoadInstanceVI(&err, Instance(1), bytes, nullptr), nullptr);
    DSDisposeHandle(bytes);
    EXPECT_EQ(err, kLoaderMissingErr);
}

TEST_F(InstanceVIsTest, AnInstanceAlreadyInMemoryIsReturnedUntouched) {
    LinkIdentity const id = Instance(2);
    // The link object takes the VI, and the graph's tear-down both.
    VirtualInstrument* vi = NewTestVI(id.GetSimpleName(), A(), id.GetPath()).release();
    MgErr err = mgNoErr;
    // The link object enters the VI under the instance's identity, which is how the load below
    // finds it in memory.
    ASSERT_NE(NewVILinkObj(&err, nullptr, vi, 0, id), nullptr);
    UHandle bytes = InstanceBytes(1);
    err = 1234;
    EXPECT_EQ(ExtractAndLoadInstanceVI(&err, id, bytes, nullptr), vi);
    DSDisposeHandle(bytes);
    EXPECT_EQ(err, 1234) << "the error slot is not touched";
    EXPECT_TRUE(m_loader.markers.empty()) << "nothing is loaded";
    EXPECT_TRUE(m_reports.contains("ExtractAndLoadInstanceVI : oops - instance VI is already in memory"));
    EXPECT_EQ(m_reports.last().level, kDWarnInternal);
}

TEST_F(InstanceVIsTest, OnlyTheInstancesTheOwnerRefersToLoad) {
    Bytes const one = ImageOf({{kMarker, 0, {1}}});
    Bytes const two = ImageOf({{kMarker, 0, {2}}});
    // Resource 0 of type VINS is the index. Each further one is a complete resource file, numbered
    // like the instance it holds.
    WriteResFile("/c/v/owner.vi", {{FourCharCode("VINS"), 0, Index("Own", 2, {1, 2})},
                                   {FourCharCode("VINS"), 1, one},
                                   {FourCharCode("VINS"), 2, two}});
    OwnedPath ownerPath = EnginePath("/c/v/owner.vi");
    TestLinkObj* owner = Make("owner.vi", A(), FourCharCode("BSVI"), ownerPath.get());
    // The owner refers to instance 2 alone, although its index lists 1 and 2.
    auto* ref = new TypedTestLinkRef(Instance(2), owner, FourCharCode("BSVI"));
    ASSERT_EQ(LinkRef::CompleteCreation(ref, nullptr, 0), mgNoErr);
    RsrcFile_t* file = nullptr;
    ASSERT_EQ(ROpenFile(ownerPath.get(), 1, &file, nullptr, nullptr), mgNoErr);
    LoadState ls(0, A());
    EXPECT_EQ(LoadHeldInstanceVIs(owner, file, &ls), mgNoErr);
    EXPECT_EQ(m_loader.markers, (std::vector<int>{2})) << "instance 1 is not referred to";

    // A failing instance does not fail its owner.
    m_loader.fail = 42;
    EXPECT_EQ(LoadHeldInstanceVIs(owner, file, &ls), mgNoErr);
    // The owner's file is still the test's to close; loading its instances does not take it over.
    RCloseFile(file);
}

}  // namespace ZB_FILE_LOCAL
