// Resource files read whole into a list and written back from one.
#include "execsupp/fileio/ResFileEdit.h"

#include "support/RsrcTestSupport.h"

namespace ZB_FILE_LOCAL {

// What one entry of a list holds, with "<none>" for a null handle.
struct EntryText {
    uint32_t type;
    int32_t id;
    std::string name;
    std::string data;
    bool operator==(EntryText const&) const = default;
};
// On a failed comparison the test prints the size of the data and not the data, which may be
// thousands of bytes long. The type appears as a plain number.
std::ostream& operator<<(std::ostream& os, EntryText const& e) {
    return os << e.type << "/" << e.id << " '" << e.name << "' " << e.data.size() << " bytes";
}

// The layout is a four-byte count followed by that many bytes. The count is believed as it stands,
// so the handle must really hold that much.
std::string CountedText(UHandle h) {
    if (!h)
        return "<none>";
    int32_t n = 0;
    std::memcpy(&n, *h, sizeof n);
    return std::string(reinterpret_cast<char const*>(*h) + sizeof n, size_t(n));
}

// Builds what CountedText reads: "abc" takes 7 bytes, the count 3 and then the characters. The
// caller owns the new handle.
UHandle Counted(std::string const& s) {
    UHandle h = DSNewHandle(uint32_t(sizeof(int32_t) + s.size()));
    int32_t const n = int32_t(s.size());
    std::memcpy(*h, &n, sizeof n);
    std::memcpy(*h + sizeof n, s.data(), s.size());
    return h;
}

// Names and data share the counted layout, so one reader serves both after a cast. A null list
// gives no entries, the same as a list whose count is 0.
std::vector<EntryText> Entries(REdListHandle list) {
    std::vector<EntryText> out;
    for (int32_t i = 0; list && i < (*list)->count; ++i) {
        REdEntry const& e = (*list)->entries[i];
        out.push_back({e.type, e.id, CountedText(reinterpret_cast<UHandle>(e.name)), CountedText(e.data)});
    }
    return out;
}

// A list disposed with the object.
class OwnedList {
public:
    // This also runs after a failed load has set the handle to null, and it disposes entries that
    // Add or a load put into the list.
    ~OwnedList() { REdDisposeList(&m_list); }
    // Loading gets the address of the handle, since it may create the list, extend it, or dispose
    // it and write null.
    REdListHandle* var() { return &m_list; }
    REdListHandle get() const { return m_list; }
    void Add(uint32_t type, int32_t id, std::optional<std::string> name, std::optional<std::string> data) {
        // The first entry creates the list. The cleared memory makes its count start at 0.
        if (!m_list) {
            m_list = reinterpret_cast<REdListHandle>(DSNewHClr(sizeof(REdList)));
        }
        int32_t const n = (*m_list)->count;
        // The size is the header up to the entries plus n + 1 entries. Resizing may move the
        // block, so the reference to the new entry is taken only afterwards.
        ASSERT_EQ(DSSetHandleSize(reinterpret_cast<UHandle>(m_list),
                                  uint32_t(offsetof(REdList, entries) + (n + 1) * sizeof(REdEntry))),
                  mgNoErr);
        REdEntry& e = (*m_list)->entries[n];
        e.type = type;
        e.id = id;
        // A missing name or missing data becomes a null handle, while an empty text becomes a real
        // handle with count 0. The tests rely on this difference.
        e.name = name ? reinterpret_cast<LStrHandle>(Counted(*name)) : nullptr;
        e.data = data ? Counted(*data) : nullptr;
        (*m_list)->count = n + 1;
    }

private:
    REdListHandle m_list = nullptr;
};

class ResFileEditTest : public RsrcTest {};

TEST_F(ResFileEditTest, ASavedListLoadsBackEqualWithItsFileType) {
    OwnedList list;
    std::string const big(5000, 'z');
    list.Add(FourCC("AAAA"), 128, std::string("first"), std::string("abc"));
    // This entry combines a negative id, no name and data of 5000 bytes, so the round trip covers
    // all three.
    list.Add(FourCC("AAAA"), -3, std::nullopt, big);
    list.Add(FourCC("BBBB"), 7, std::string("b"), std::string(""));
    OwnedPath p = PathOf("edit.rsrc");
    ASSERT_EQ(REdSaveResFile(p.get(), list.get(), FourCC("ZBTF")), mgNoErr);

    uint32_t type = 0;
    uint32_t creator = 0;
    // The type and creator are read straight from the file as a second witness beside the loader.
    // The save was given just the type, so the creator is its own choice.
    ASSERT_EQ(RGetResFileType(p.get(), &type, &creator), mgNoErr);
    EXPECT_EQ(type, FourCC("ZBTF"));
    EXPECT_EQ(creator, FourCC("ZQRT"));

    OwnedList loaded;
    uint32_t fileType = 0;
    ASSERT_EQ(REdLoadResFile(p.get(), loaded.var(), &fileType), mgNoErr);
    EXPECT_EQ(fileType, FourCC("ZBTF"));
    // The first entry grew the new list by room for itself and 4096 bytes; the others fitted.
    EXPECT_EQ(size_t(DSGetHandleSize(reinterpret_cast<UHandle>(loaded.get()))),
              offsetof(REdList, entries) + sizeof(REdEntry) + 4096);
    std::vector<EntryText> got = Entries(loaded.get());
    // The file's index need not keep the order in which entries were added, so both sides are
    // compared sorted by type and then by id. The id is signed, which puts -3 before 128.
    std::sort(got.begin(), got.end(), [](EntryText const& a, EntryText const& b) {
        return std::tie(a.type, a.id) < std::tie(b.type, b.id);
    });
    EXPECT_EQ(got, (std::vector<EntryText>{{FourCC("AAAA"), -3, "<none>", big},
                                           {FourCC("AAAA"), 128, "first", "abc"},
                                           {FourCC("BBBB"), 7, "b", ""}}));

    // Saved again from what was loaded, the file reads back the same.
    OwnedPath again = PathOf("again.rsrc");
    ASSERT_EQ(REdSaveResFile(again.get(), loaded.get(), FourCC("ZBTF")), mgNoErr);
    OwnedList reloaded;
    // The file type is optional: a null pointer means the caller does not want it.
    ASSERT_EQ(REdLoadResFile(again.get(), reloaded.var(), nullptr), mgNoErr);
    // No sorting this time. A list taken from a file must keep its order through another save and
    // load.
    EXPECT_EQ(Entries(reloaded.get()), Entries(loaded.get()));
}

TEST_F(ResFileEditTest, LoadingTypeByTypeAppendsToAListThatHoldsEntries) {
    OwnedList list;
    list.Add(FourCC("BBBB"), 1, std::string("one"), std::string("1"));
    list.Add(FourCC("AAAA"), 2, std::nullopt, std::string("2"));
    OwnedPath p = PathOf("append.rsrc");
    ASSERT_EQ(REdSaveResFile(p.get(), list.get(), FourCC("ZBTF")), mgNoErr);

    OwnedList held;
    // The list already holds an entry before the load. It must stay first and unchanged, with the
    // loaded ones added behind it.
    held.Add(FourCC("HELD"), 9, std::nullopt, std::string("held"));
    ASSERT_EQ(REdLoadResFile(p.get(), held.var(), nullptr), mgNoErr);
    std::vector<EntryText> const got = Entries(held.get());
    // One held entry and two loaded ones. The test stops here on any other number, because the
    // lines below index into the result.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (EntryText{FourCC("HELD"), 9, "<none>", "held"}));

    // The types come in the file's index order, each type's resources in theirs.
    RsrcFile_t* file = nullptr;
    ASSERT_EQ(ROpenFile(p.get(), 1, &file, nullptr, nullptr), mgNoErr);
    uint32_t first = 0;
    // The file itself is asked for its first type, so the test does not assume whether AAAA or
    // BBBB leads. That type must match got[1], the first entry after the held one.
    EXPECT_EQ(RGetIndType(file, &first, 1), mgNoErr);
    EXPECT_EQ(RCloseFile(file), mgNoErr);
    EXPECT_EQ(got[1].type, first);
}

TEST_F(ResFileEditTest, AnEntryWithoutDataSavesAResourceOfSizeZero) {
    OwnedList list;
    list.Add(FourCC("NODA"), 5, std::string("empty"), std::nullopt);
    OwnedPath p = PathOf("nodata.rsrc");
    ASSERT_EQ(REdSaveResFile(p.get(), list.get(), FourCC("ZBTF")), mgNoErr);
    OwnedList loaded;
    ASSERT_EQ(REdLoadResFile(p.get(), loaded.var(), nullptr), mgNoErr);
    EXPECT_EQ(Entries(loaded.get()), (std::vector<EntryText>{{FourCC("NODA"), 5, "empty", ""}}));
}

TEST_F(ResFileEditTest, AFileWithoutResourcesLoadsAsAnEmptyList) {
    OwnedPath p = PathOf("none.rsrc");
    ASSERT_EQ(RCreateFile(p.get(), 0, FourCC("ZBCR"), FourCC("ZBTF"), 0666), mgNoErr);
    OwnedList loaded;
    ASSERT_EQ(REdLoadResFile(p.get(), loaded.var(), nullptr), mgNoErr);
    // An empty file still yields a list. Null is what a failed load leaves, so callers can tell
    // the two apart.
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ((*loaded.get())->count, 0);
}

TEST_F(ResFileEditTest, AFailedLoadDisposesTheListAndNullsIt) {
    WriteFile("junk.rsrc", BytesOf("not a resource file at all"));
    OwnedPath p = PathOf("junk.rsrc");
    OwnedList list;
    // The list is filled beforehand, so the failed load has to give up entries that it did not
    // load itself.
    list.Add(FourCC("HELD"), 1, std::string("n"), std::string("d"));
    EXPECT_NE(REdLoadResFile(p.get(), list.var(), nullptr), mgNoErr);
    EXPECT_EQ(list.get(), nullptr);
    OwnedPath missing = PathOf("missing.rsrc");
    // The second failure starts from the null handle left by the first and must leave it null.
    EXPECT_NE(REdLoadResFile(missing.get(), list.var(), nullptr), mgNoErr);
    EXPECT_EQ(list.get(), nullptr);
}

TEST_F(ResFileEditTest, AFailedSaveRemovesTheFile) {
    OwnedList list;
    list.Add(FourCC("AAAA"), 1, std::nullopt, std::string("x"));
    // Both entries have the type AAAA and the id 1, which the file refuses. The first one alone
    // would be accepted, so the failure has to remove a file that was already begun.
    list.Add(FourCC("AAAA"), 1, std::nullopt, std::string("same id"));
    OwnedPath p = PathOf("fails.rsrc");
    EXPECT_NE(REdSaveResFile(p.get(), list.get(), FourCC("ZBTF")), mgNoErr);
    EXPECT_FALSE(std::filesystem::exists(HostOf("fails.rsrc")));

    // A data count larger than its handle is refused, not read past.
    OwnedList bad;
    bad.Add(FourCC("AAAA"), 1, std::nullopt, std::string("abc"));
    int32_t const lie = 1 << 20;
    // The handle holds 7 bytes, four for the count and three for "abc". The count now claims
    // 1048576, so a save that believed it would read far past the end.
    std::memcpy(*(*bad.get())->entries[0].data, &lie, sizeof lie);
    EXPECT_EQ(REdSaveResFile(p.get(), bad.get(), FourCC("ZBTF")), mgArgErr);
    EXPECT_FALSE(std::filesystem::exists(HostOf("fails.rsrc")));
}

}  // namespace ZB_FILE_LOCAL
