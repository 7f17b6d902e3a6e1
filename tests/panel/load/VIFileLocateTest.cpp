// The file-type test, the openings of a VI identity's file and the
// locate-and-open step of a load, with instance VIs opened from their
// owner's file.

#include "linker/base/LoadState.h"
#include "linker/locate/FileLocator.h"
#include "panel/load/InstanceVIs.h"
#include "panel/load/VIFileFixture.h"
#include "panel/load/VIFileLocate.h"
#include "vi/InstanceVINames.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

// These tests check how a file type is matched, how an identity leads to an open resource file,
// and what the locate-and-open step answers. Each file to be opened carries a marker resource with
// its own value, and reading that value back proves which file was opened. For an instance, the
// marker sits in a file image nested in the owner's 'VINS' resource, so finding it shows that the
// nested file was opened and not the owner. Files that open successfully are closed by the test.
constexpr uint32_t kMarker = FourCharCode("MARK");

class VIFileLocateTest : public VIFileTest {
protected:
    // The instance identity of number n of the owner file at ownerPath.
    LinkIdentity InstanceId(std::string const& ownerPath, int32_t n) {
        // The generated name is used twice, as the last part of the path below the owner file and
        // as the name of the identity.
        unsigned char name[256] = {};
        MakeInstanceVIName(reinterpret_cast<unsigned char const*>("\x05Owner"), n, name);
        OwnedPath path = EnginePath(ownerPath);
        EXPECT_EQ(FAppendName(path.get(), name), mgNoErr);
        return LinkIdentity(name, A(), path.get(), LinkIdentity::kArchiveUnknown);
    }
    // The owner file with instance n holding a marker resource of the value.
    void OwnerWithInstance(std::string const& path, int32_t n, uint8_t value) {
        Bytes const instance = ImageOf({{kMarker, 0, {value}}});
        WriteResFile(path, {{FourCharCode("VINS"), n, instance}});
    }
    // A missing marker reads as 0, which is why the tests use only nonzero values.
    static uint8_t Marker(RsrcFile_t* file) {
        UHandle h = nullptr;
        return RGet(file, kMarker, 0, &h) == mgNoErr && h ? (*h)[0] : 0;
    }
};

TEST(FileTypeMatchesTest, WantedTypesAndTemplates) {
    struct Case {
        char const* file;
        char const* wanted;
        int32_t templates;
        bool matches;
    };
    // "VI* " takes in 'ZBIN' and 'ZBCC' as well as itself, but not the archive type 'ZBAR'. The
    // template types 'sVIN' and 'sVCC' match it only with the templates argument set. A specific
    // type does not match another one: 'ZBIN' fails for 'ZBCC'.
    Case const cases[] = {
        {"sVIN", "VI* ", 0, false}, {"sVIN", "VI* ", 1, true},  {"sVCC", "VI* ", 1, true},
        {"ZBCC", "VI* ", 0, true},  {"ZBIN", "VI* ", 0, true},  {"ZBAR", "VI* ", 1, false},
        {"ZBAR", "ZBAR", 0, true},  {"ZBIN", "ZBCC", 0, false}, {"VI* ", "VI* ", 0, true},
    };
    auto code = [](char const* s) {
        // The first character goes into the highest byte, so "VI* " becomes 0x56492A20. The casts
        // through uint8_t keep a signed char from spreading its sign into the higher bytes.
        return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
               uint32_t(uint8_t(s[3]));
    };
    for (Case const& c : cases)
        EXPECT_EQ(FileTypeMatches(code(c.file), code(c.wanted), c.templates), c.matches)
            << c.file << " for " << c.wanted << " templates " << c.templates;
}

TEST_F(VIFileLocateTest, LocateVIFileGivesTheTypeOrThirteen) {
    WriteResFile("/c/v/lib.llb", {}, FourCharCode("ZBAR"));
    WriteResFile("/c/v/ctl.ctl", {}, FourCharCode("ZBCC"));
    LinkIdentity archive = IdAt("lib.llb", "/c/v/lib.llb");
    uint32_t type = 0;
    // The archive exists but is of the wrong type, which is a different error from the missing
    // file below, and the type output stays 0.
    EXPECT_EQ(LocateVIFile(&archive, kFileTypeAnyVI, &type), kWrongFileTypeErr);
    EXPECT_EQ(type, 0u);
    LinkIdentity control = IdAt("ctl.ctl", "/c/v/ctl.ctl");
    EXPECT_EQ(LocateVIFile(&control, kFileTypeAnyVI, &type), mgNoErr);
    EXPECT_EQ(type, kFileTypeControl);
    LinkIdentity missing = IdAt("none.vi", "/c/v/none.vi");
    EXPECT_EQ(LocateVIFile(&missing, kFileTypeAnyVI, &type), fnfErr);
}

TEST_F(VIFileLocateTest, OpeningByIdentity) {
    WriteResFile("/c/v/plain.vi", {{kMarker, 0, {9}}});
    LinkIdentity plain = IdAt("plain.vi", "/c/v/plain.vi");
    RsrcFile_t* file = nullptr;
    ASSERT_EQ(OpenVIResFileByIdentity(&plain, &file), kOpenedVIFile);
    EXPECT_EQ(Marker(file), 9);
    RCloseFile(file);

    // The name alone is not enough: plain.vi exists in /c/v, but an identity without a path opens
    // nothing.
    LinkIdentity noPath = Ident("plain.vi", A());
    EXPECT_EQ(OpenVIResFileByIdentity(&noPath, &file), kVIFileNotOpened);
    LinkIdentity missing = IdAt("none.vi", "/c/v/none.vi");
    EXPECT_EQ(OpenVIResFileByIdentity(&missing, &file), kVIFileNotOpened);
    EXPECT_EQ(file, nullptr);
}

TEST_F(VIFileLocateTest, AnInstanceNameOpensFromItsOwnersResource) {
    OwnerWithInstance("/c/v/owner.vi", 3, 42);
    LinkIdentity instance = InstanceId("/c/v/owner.vi", 3);
    RsrcFile_t* file = nullptr;
    ASSERT_EQ(OpenVIResFileByIdentity(&instance, &file), kOpenedVIFile);
    EXPECT_EQ(Marker(file), 42);
    RCloseFile(file);

    // The owner file exists and holds instance 3 only, so number 4 has no resource to open.
    LinkIdentity absent = InstanceId("/c/v/owner.vi", 4);
    EXPECT_EQ(OpenVIResFileByIdentity(&absent, &file), kVIFileNotOpened);
}

TEST_F(VIFileLocateTest, LocateAndOpenAnswersTheSearchResultOfTheLoadState) {
    WriteResFile("/c/v/here.vi", {{kMarker, 0, {5}}});
    OwnerWithInstance("/c/v/owner.vi", 2, 7);
    LoadState ls(0, A());
    RsrcFile_t* file = nullptr;

    LinkIdentity here = IdAt("here.vi", "/c/v/here.vi");
    // The answer is a search result and not an error code; the instance below gives the same one
    // as a plain file.
    ASSERT_EQ(LocateAndOpenVIFile(&here, kFileTypeAnyVI, &file, &ls), kSearchFoundAtPath);
    EXPECT_EQ(Marker(file), 5);
    RCloseFile(file);

    LinkIdentity instance = InstanceId("/c/v/owner.vi", 2);
    ASSERT_EQ(LocateAndOpenVIFile(&instance, kFileTypeAnyVI, &file, &ls), kSearchFoundAtPath);
    EXPECT_EQ(Marker(file), 7);
    RCloseFile(file);

    LinkIdentity missing = IdAt("none.vi", "/c/v/none.vi");
    // This load state carries kLoadNoSearch, and a file that is not at its path then ends as not
    // opened, with a null file.
    LoadState noSearch(kLoadNoSearch, A());
    EXPECT_EQ(LocateAndOpenVIFile(&missing, kFileTypeAnyVI, &file, &noSearch), kVIFileNotOpened);
    EXPECT_EQ(file, nullptr);
}

}  // namespace ZB_FILE_LOCAL
