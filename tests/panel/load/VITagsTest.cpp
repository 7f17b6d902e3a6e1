// The tags of VI files are read through the unflatten the shell installs;
// without it no file has tags.

#include "panel/load/VIFileFixture.h"
#include "panel/load/VITags.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

// The tests replace the global unflatten hook with a recorder and check what the tag reader hands
// to it: the bytes of 'VITS', the version from the save record and the context. The recorder
// stores its arguments in one static record, which the tests read after the call and reset before
// the next. The fixture puts the earlier hook back after each test.
struct Seen {
    Bytes bytes;
    uint32_t version = 0;
    ZBContext* context = nullptr;
};

Seen& Last() {
    static Seen seen;
    return seen;
}

class VITagsTest : public VIFileTest {
protected:
    // The hook is global, so one left in place would reach the tests that run later.
    void TearDown() override {
        gVITagHooks.unflattenTagDataTable.store(m_saved);
        VIFileTest::TearDown();
    }
    OwnedPath File() {
        WriteResFile("/c/v/t.vi", {{FourCharCode("ZBSR"), 0, SaveRecord(0x08108000)},
                                   {FourCharCode("VITS"), 0, {0, 0, 0, 0}}});
        return EnginePath("/c/v/t.vi");
    }

    // This is read when the fixture is constructed, before a test body can replace the hook.
    decltype(gVITagHooks.unflattenTagDataTable.load()) m_saved = gVITagHooks.unflattenTagDataTable.load();
};

TEST_F(VITagsTest, WithoutTheUnflattenNoFileHasTags) {
    gVITagHooks.unflattenTagDataTable.store(nullptr);
    OwnedPath path = File();
    // The pointer starts as a non-null dummy that is never followed, so the null check shows that
    // the reader cleared it.
    TagDataTable* tags = reinterpret_cast<TagDataTable*>(&tags);
    EXPECT_EQ(ReadVIFileTags(path.get(), A(), &tags), mgNoErr);
    EXPECT_EQ(tags, nullptr);
}

TEST_F(VITagsTest, TheSavedTableIsReadAtTheFilesVersionInTheContext) {
    gVITagHooks.unflattenTagDataTable.store(
        [](TagDataTable** out, uint8_t const* bytes, uint32_t size, uint32_t version, ZBContext* context) -> MgErr {
            // A lambda without captures can be stored as a plain function pointer, so the
            // arguments go out through Last().
            Last() = {Bytes(bytes, bytes + size), version, context};
            *out = nullptr;
            return mgNoErr;
        });
    OwnedPath path = File();
    TagDataTable* tags = nullptr;
    EXPECT_EQ(ReadVIFileTags(path.get(), A(), &tags), mgNoErr);
    EXPECT_EQ(Last().bytes, (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Last().version, 0x08108000u);
    EXPECT_EQ(Last().context, A());

    WriteResFile("/c/v/u.vi", {{FourCharCode("ZBSR"), 0, SaveRecord(0x08108000)}});
    OwnedPath bare = EnginePath("/c/v/u.vi");
    // With the record cleared, a version of 0 afterwards means that the hook was not called.
    Last() = {};
    EXPECT_EQ(ReadVIFileTags(bare.get(), A(), &tags), mgNoErr);
    EXPECT_EQ(Last().version, 0u) << "a file without 'VITS' reads nothing";
}

}  // namespace ZB_FILE_LOCAL
