// Descriptive reads of VI files without loading them: missing resources
// read as empty, and every resource too short for its layout gives 74
// without a byte past its end being read.

#include "panel/load/VIFileInfo.h"
#include "panel/load/VIFileFixture.h"
#include "panel/load/VIResourceBytes.h"
#include "vi/InstanceVINames.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

// These tests write small resource files, read them back through the descriptive readers and
// compare both the error code and each output. Most go through File(), which writes to one fixed
// path, so a test reads one file before it writes the next. Tables of cases pair a resource that
// is just long enough with one that is cut short. Outputs are often filled beforehand, so that a
// value the reader cleared can be told from one it left alone. The version resource is the
// exception: it is read from a file that the test opens and closes itself.
constexpr uint32_t kVersion = 0x08208002;

class VIFileInfoTest : public VIFileTest {
protected:
    OwnedPath File(std::vector<Res> const& resources) {
        WriteResFile("/c/v/a.vi", resources);
        return EnginePath("/c/v/a.vi");
    }
};

TEST_F(VIFileInfoTest, AFileWithoutDescriptiveResourcesReadsAsEmpty) {
    OwnedPath path = File({{FourCharCode("ZBSR"), 0, SaveRecord(kVersion)}});
    // The title and both handles start out filled, so the checks below hold only if the reader
    // clears them when their resources are missing.
    unsigned char title[256] = {5, 'o', 'l', 'd', 'x', 'y'};
    UHandle description = DSNewHandle(4);
    UHandle helpTag = DSNewHandle(4);
    Path_t** helpPath = nullptr;
    EXPECT_EQ(ReadVIFileDescription(path.get(), title, &description, &helpTag, &helpPath), mgNoErr);
    EXPECT_EQ(title[0], 0);
    EXPECT_EQ(description, nullptr);
    EXPECT_EQ(helpTag, nullptr);
    EXPECT_EQ(helpPath, nullptr);
    // Each output is optional: with null for all of them the read still succeeds.
    EXPECT_EQ(ReadVIFileDescription(path.get(), nullptr, nullptr, nullptr, nullptr), mgNoErr);
}

TEST_F(VIFileInfoTest, TheDescriptionComesFromItsResources) {
    OwnedPath path = File({{FourCharCode("TITL"), 0, PStrBytes("My VI")},
                           {FourCharCode("STRG"), 0, {'d', 'e', 's', 'c'}},
                           {FourCharCode("HLPT"), 0, {'t', 'a', 'g'}}});
    unsigned char title[256] = {};
    UHandle description = nullptr;
    UHandle helpTag = nullptr;
    ASSERT_EQ(ReadVIFileDescription(path.get(), title, &description, &helpTag, nullptr), mgNoErr);
    // The title is a Pascal string: byte 0 holds the length, here 5, and the text starts at byte
    // 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "My VI");
    ASSERT_NE(description, nullptr);
    // The handle holds the resource's four bytes and no terminator, so the length has to be given.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(*description), 4), "desc");
    ASSERT_NE(helpTag, nullptr);
    EXPECT_EQ(DSGetHandleSize(helpTag), 3);
    // The handles belong to the caller once the read has succeeded, and the test has to dispose of
    // them.
    DSDisposeHandle(description);
    DSDisposeHandle(helpTag);
}

TEST_F(VIFileInfoTest, ATitleLongerThanItsResourceIsRefused) {
    // The length byte claims 9 characters but only 2 follow: the resource has 3 bytes where 10
    // would be needed.
    OwnedPath path = File({{FourCharCode("TITL"), 0, {9, 'a', 'b'}}});
    unsigned char title[256] = {};
    EXPECT_EQ(ReadVIFileDescription(path.get(), title, nullptr, nullptr, nullptr), kShortResourceErr);
    EXPECT_EQ(title[0], 0);
}

TEST_F(VIFileInfoTest, RevisionByHistoryLayout) {
    struct Case {
        char const* what;
        bool withHistory;
        Bytes history;
        MgErr err;
        int32_t revision;
    };
    // The first word is the layout and the third the revision, so {2, 0, 17} gives 17. A file
    // without history is no error and reads as 0. Layout 1 is refused as malformed although it is
    // long enough, while {2, 0} and the three single bytes end before a word that is needed and
    // count as short.
    Case const cases[] = {
        {"no history", false, {}, mgNoErr, 0},
        {"layout 2", true, Words({2, 0, 17}), mgNoErr, 17},
        {"layout 1", true, Words({1, 0, 17}), kMalformedResourceErr, 0},
        {"layout 2 without its third word", true, Words({2, 0}), kShortResourceErr, 0},
        {"shorter than the layout word", true, {0, 0, 2}, kShortResourceErr, 0},
    };
    for (Case const& c : cases) {
        std::vector<Res> res = {{FourCharCode("ZBSR"), 0, SaveRecord(kVersion)}};
        if (c.withHistory)
            res.push_back({FourCharCode("HIST"), 0, c.history});
        OwnedPath path = File(res);
        // No case expects -1, so a revision of 0 after an error shows that the reader wrote it.
        int32_t revision = -1;
        EXPECT_EQ(ReadVIFileRevision(path.get(), &revision), c.err) << c.what;
        EXPECT_EQ(revision, c.revision) << c.what;
    }
}

TEST_F(VIFileInfoTest, VersionFromTheSaveRecordOrTheOldRecord) {
    Bytes oldRecord(100);
    // The version word fills bytes 96 to 99, which makes 100 bytes the shortest old record that
    // can be read; the case with 99 bytes misses by one.
    Put32(oldRecord, 96, 0x05008000);
    struct Case {
        char const* what;
        std::vector<Res> res;
        MgErr err;
        int32_t version;
    };
    Case const cases[] = {
        {"save record", {{FourCharCode("ZBSR"), 0, SaveRecord(kVersion)}}, mgNoErr, int32_t(kVersion)},
        {"save record of 111 bytes", {{FourCharCode("ZBSR"), 0, SaveRecord(kVersion, 111)}}, kShortResourceErr, 0},
        {"old record", {{FourCharCode("ZBIN"), 0, oldRecord}}, mgNoErr, 0x05008000},
        {"old record without its version word", {{FourCharCode("ZBIN"), 0, Bytes(99)}}, kShortResourceErr, 0},
        {"neither", {{FourCharCode("TITL"), 0, PStrBytes("x")}}, kNoResourceErr, 0},
    };
    for (Case const& c : cases) {
        OwnedPath path = File(c.res);
        int32_t version = 0;
        EXPECT_EQ(ReadVIFileVersion(path.get(), &version, nullptr), c.err) << c.what;
        EXPECT_EQ(version, c.version) << c.what;
    }
}

TEST_F(VIFileInfoTest, TheVersionTextIsALongString) {
    OwnedPath path = File({{FourCharCode("ZBSR"), 0, SaveRecord(kVersion)}});
    LStrHandle text = nullptr;
    // The number and the text can be asked for separately: here the number is null, in the test
    // before it was the text.
    ASSERT_EQ(ReadVIFileVersion(path.get(), nullptr, &text), mgNoErr);
    ASSERT_NE(text, nullptr);
    EXPECT_GT((*text)->cnt, 0);
    EXPECT_EQ((*text)->str[0], '8');
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

TEST_F(VIFileInfoTest, SaveRecordBlocks) {
    Bytes record = SaveRecord(kVersion);
    for (int i = 0; i < 16; ++i) {
        // The two blocks lie at offsets 52 and 80. Their bytes count up from different starts, so
        // a last byte of 0xAF or 0xBF shows that all 16 came from the right place.
        record[52 + static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + i);
        record[80 + static_cast<size_t>(i)] = static_cast<uint8_t>(0xB0 + i);
    }
    // The old record has its block at offset 460, so 460 + 16 = 476 bytes is the shortest length
    // that holds it; 475 is refused below.
    Bytes old(476);
    for (int i = 0; i < 16; ++i)
        old[460 + static_cast<size_t>(i)] = static_cast<uint8_t>(0xC0 + i);
    uint8_t first[16] = {};
    uint8_t second[16] = {};

    OwnedPath path = File({{FourCharCode("ZBSR"), 0, record}});
    ASSERT_EQ(ReadVISaveRecordBlocks(path.get(), first, second, 0), mgNoErr);
    EXPECT_EQ(first[0], 0xA0);
    EXPECT_EQ(first[15], 0xAF);
    EXPECT_EQ(second[15], 0xBF);

    // 0x55 occurs in none of the counted blocks, so it survives only if the old record leaves the
    // second output alone.
    std::memset(second, 0x55, sizeof second);
    path = File({{FourCharCode("ZBIN"), 0, old}});
    ASSERT_EQ(ReadVISaveRecordBlocks(path.get(), first, second, 0), mgNoErr);
    EXPECT_EQ(first[0], 0xC0);
    EXPECT_EQ(first[15], 0xCF);
    EXPECT_EQ(second[0], 0x55) << "the second block stays untouched";

    // Both blocks would fit in 111 bytes, since the second ends at byte 95. The refusal shows that
    // the length of the record counts, not just the bytes that are copied.
    path = File({{FourCharCode("ZBSR"), 0, SaveRecord(kVersion, 111)}});
    EXPECT_EQ(ReadVISaveRecordBlocks(path.get(), first, second, 0), kShortResourceErr);
    path = File({{FourCharCode("ZBIN"), 0, Bytes(475)}});
    EXPECT_EQ(ReadVISaveRecordBlocks(path.get(), first, second, 0), kShortResourceErr);
}

TEST_F(VIFileInfoTest, SaveRecordBlocksOfAnInstanceComeFromItsOwnersFile) {
    Bytes record = SaveRecord(kVersion);
    // Offset 52 is the first byte of the first block. Only the instance's record is given this
    // mark, not the owner's own.
    record[52] = 0x77;
    // The instance is a complete resource file image, stored as the bytes of one 'VINS' resource
    // in the owner's file.
    Bytes const instanceFile = ImageOf({{FourCharCode("ZBSR"), 0, record}});
    File({{FourCharCode("ZBSR"), 0, SaveRecord(kVersion)}, {FourCharCode("VINS"), 4, instanceFile}});
    unsigned char name[256] = {};
    // The number put into the name has to equal the id of the 'VINS' resource, 4 in both places.
    // The owner's name is a Pascal string with its length byte of 5 in front.
    MakeInstanceVIName(reinterpret_cast<unsigned char const*>("\x05Owner"), 4, name);
    OwnedPath instance = EnginePath("/c/v/a.vi");
    ASSERT_EQ(FAppendName(instance.get(), name), mgNoErr);
    uint8_t first[16] = {};
    ASSERT_EQ(ReadVISaveRecordBlocks(instance.get(), first, nullptr, 1), mgNoErr);
    EXPECT_EQ(first[0], 0x77);

    // The path runs through the same owner file, but its last name carries no instance number, so
    // it is refused as a bad argument.
    OwnedPath plain = EnginePath("/c/v/a.vi/b.vi");
    EXPECT_EQ(ReadVISaveRecordBlocks(plain.get(), first, nullptr, 1), mgArgErr) << "no instance name";
}

TEST_F(VIFileInfoTest, VersionResourceIsBoundedByItsSize) {
    struct Case {
        char const* what;
        Bytes bytes;
        MgErr err;
        std::string text;
    };
    // The whole resource is 10 bytes: four of version, two of language and the Pascal string of
    // length byte and three characters. The cut copy keeps the length byte of 3 with only two
    // characters behind it.
    Bytes full = Words({0x08208002});
    full.insert(full.end(), {0, 3});
    Bytes const text = PStrBytes("8.2");
    full.insert(full.end(), text.begin(), text.end());
    Bytes cut = full;
    cut.pop_back();
    Case const cases[] = {
        {"5 bytes", {8, 0x20, 0x80, 2, 0}, kShortResourceErr, ""},
        {"no string byte", {8, 0x20, 0x80, 2, 0, 3}, kShortResourceErr, ""},
        {"string cut", cut, kShortResourceErr, ""},
        {"whole", full, mgNoErr, "8.2"},
    };
    for (Case const& c : cases) {
        WriteResFile("/c/v/v.vi", {{FourCharCode("vers"), 4, c.bytes}});
        OwnedPath path = EnginePath("/c/v/v.vi");
        RsrcFile_t* file = nullptr;
        ASSERT_EQ(ROpenFile(path.get(), 1, &file, nullptr, nullptr), mgNoErr);
        VersResource vers;
        EXPECT_EQ(ReadVersResource(file, 4, &vers), c.err) << c.what;
        // This is checked after errors too: a refused resource has to leave an empty text, with a
        // length byte of 0.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(vers.text + 1), vers.text[0]), c.text) << c.what;
        if (!c.err) {
            EXPECT_EQ(vers.version, 0x08208002u);
            EXPECT_EQ(vers.language, 3);
        }
        // The file is closed in each round because the next one writes the same path again.
        RCloseFile(file);
    }
}

}  // namespace ZB_FILE_LOCAL
