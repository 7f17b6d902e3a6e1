// The descriptive resources of a loaded VI read into it: from its own
// resource file or from its file opened by identity, with clear errors for
// a VI without a path, a file that is not there or not a resource file, and
// a second type that cannot be read.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "panel/load/VIDescriptiveInfo.h"
#include "panel/load/VIFileFixture.h"
#include "panel/load/VILoadErrors.h"
#include "panel/load/VIResourceBytes.h"
#include "panel/load/VITypeResource.h"
#include "manager/resfile/RFReadWrite.h"
#include "support/VITestSupport.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

// Files of this version keep the second type as a flat descriptor ('CPCT').
constexpr uint32_t kFlatVersion = kLastFlatTypeResVersion;
// The type code written into the flat descriptor and expected back from the second type.
constexpr uint8_t kI32 = 0x03;
// A Pascal string: the octal escape is the length 4, followed by the four characters of d.vi.
constexpr unsigned char kName[] = "\004d.vi";

// A null string becomes an empty one, so a title that was not set fails a comparison instead of
// crashing the test.
std::string Text(unsigned char const* p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

class VIDescriptiveInfoTest : public VIFileTest {
protected:
    void SetUp() override {
        VIFileTest::SetUp();
        RegisterTypeDescFamilies();
        // The load error code is a global that a failed load changes; it is saved here and put
        // back in TearDown so that no other test sees it.
        m_savedLoadError = gZBLoadErrorCode;
    }
    void TearDown() override {
        gZBLoadErrorCode = m_savedLoadError;
        VIFileTest::TearDown();
    }
    // A VI of the flat-type version whose identity names the path.
    std::unique_ptr<VirtualInstrument> VIAt(std::string const& path) {
        OwnedPath p = EnginePath(path);
        std::unique_ptr<VirtualInstrument> vi = NewTestVI(kName, A(), p.get());
        // The version decides how the second type is stored. Without it the CPCT resource in these
        // files would not be the one looked for.
        vi->SetFileVersion(kFlatVersion);
        return vi;
    }
    // One resource for each part of the description. The title is a Pascal string with its length
    // in front, while STRG and HLPT are bare text whose length is that of the resource.
    static std::vector<Res> Described() {
        return {{FourCharCode("TITL"), 0, PStrBytes("Pump control")},
                {FourCharCode("STRG"), 0, {'r', 'u', 'n', 's'}},
                {FourCharCode("HLPT"), 0, {'t', 'a', 'g'}},
                {FourCharCode("HLPX"), 0, Words({1})},
                {FourCharCode("CPCT"), 0, flat::Desc(kI32)}};
    }

    int32_t m_savedLoadError = 0;
};

TEST_F(VIDescriptiveInfoTest, TheFileOfAVIWithAPathFillsItsDescription) {
    WriteResFile("/c/v/d.vi", Described());
    std::unique_ptr<VirtualInstrument> vi = VIAt("/c/v/d.vi");
    ASSERT_EQ(LoadVIDescriptiveInfo(vi.get()), mgNoErr);
    EXPECT_EQ(Text(vi->GetTitle()), "Pump control");
    VIDocumentation const& doc = vi->Documentation();
    EXPECT_EQ(doc.description, "runs");
    EXPECT_EQ(doc.secondText, "tag");
    // The help resource sets the examples flag here but yields no path.
    EXPECT_EQ(doc.GetPath(), nullptr);
    EXPECT_TRUE(doc.hasExamples);
    // Asserted, not just expected, because the type code on the next line is read through this
    // descriptor.
    ASSERT_TRUE(vi->GetSecondTD().GetTDImpPtr());
    EXPECT_EQ(vi->GetSecondTD().GetTypeCode(), kI32);
    EXPECT_FALSE(m_reports.contains("VI must have a path"));
}

TEST_F(VIDescriptiveInfoTest, MissingResourcesLeaveTheFieldsEmpty) {
    // The file is a valid resource file with a save record and nothing else, so each descriptive
    // resource is looked for and not found.
    WriteResFile("/c/v/d.vi", {{FourCharCode("ZBSR"), 0, SaveRecord(kFlatVersion)}});
    std::unique_ptr<VirtualInstrument> vi = VIAt("/c/v/d.vi");
    unsigned char const old[] = "\003old";
    // The old title and description are there to be cleared: a load that merely skipped missing
    // resources would leave them standing.
    vi->SetTitle(old);
    vi->Documentation().description = "stale";
    ASSERT_EQ(LoadVIDescriptiveInfo(vi.get()), mgNoErr);
    EXPECT_EQ(vi->GetTitle(), nullptr);
    EXPECT_EQ(vi->Documentation().description, "");
    EXPECT_EQ(vi->Documentation().secondText, "");
    EXPECT_FALSE(vi->Documentation().hasExamples);
    EXPECT_FALSE(vi->GetSecondTD().GetTDImpPtr());
}

TEST_F(VIDescriptiveInfoTest, AVIWithoutAPathIsReportedAndGetsFileNotFound) {
    std::unique_ptr<VirtualInstrument> vi = NewTestVI(kName, A());
    unsigned char const title[] = "\005Gauge";
    // The title shows up in the report's text. It also has to survive, since the load stops before
    // it touches any field.
    vi->SetTitle(title);
    EXPECT_EQ(LoadVIDescriptiveInfo(vi.get()), fnfErr);
    char address[32];
    // The report pads the address with zeros to the pointer's width, 16 hex digits for 8-byte
    // pointers and otherwise 8. The cast makes the argument fit both formats.
    std::snprintf(address, sizeof address, sizeof(void*) == 8 ? "%016llx" : "%08llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(vi.get())));
    std::string const expected = "VI must have a path: [VI \"d.vi\" (0x" + std::string(address) + ")] 'Gauge'";
    EXPECT_EQ(m_reports.last().text, expected);
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(Text(vi->GetTitle()), "Gauge");
}

TEST_F(VIDescriptiveInfoTest, AFileThatIsNotThereOrNoResourceFileGivesFileNotFound) {
    std::unique_ptr<VirtualInstrument> missing = VIAt("/c/v/none.vi");
    EXPECT_EQ(LoadVIDescriptiveInfo(missing.get()), fnfErr);
    {
        // The inner block closes the stream, so the text is on disk before the loader opens the
        // file.
        std::ofstream out(m_box.Host("/c/v/bad.vi"), std::ios::binary);
        out << "not a resource file at all, just text that is long enough to look like a header";
    }
    std::unique_ptr<VirtualInstrument> bad = VIAt("/c/v/bad.vi");
    EXPECT_EQ(LoadVIDescriptiveInfo(bad.get()), fnfErr);
    EXPECT_EQ(bad->GetTitle(), nullptr);
    // A null VI is an argument error, distinct from the file errors above.
    EXPECT_EQ(LoadVIDescriptiveInfo(nullptr), mgArgErr);
}

TEST_F(VIDescriptiveInfoTest, AResourceTooShortForItsLayoutIsAnError) {
    // The length byte promises 9 characters but only 2 follow.
    WriteResFile("/c/v/d.vi", {{FourCharCode("TITL"), 0, {9, 'a', 'b'}}});
    std::unique_ptr<VirtualInstrument> vi = VIAt("/c/v/d.vi");
    EXPECT_EQ(LoadVIDescriptiveInfo(vi.get()), kShortResourceErr);
    EXPECT_EQ(vi->GetTitle(), nullptr);
}

TEST_F(VIDescriptiveInfoTest, ASecondTypeThatDoesNotReadIsALoadError) {
    WriteResFile("/c/v/d.vi", {{FourCharCode("TITL"), 0, PStrBytes("T")}, {FourCharCode("CPCT"), 0, {0, 2}}});
    std::unique_ptr<VirtualInstrument> vi = VIAt("/c/v/d.vi");
    // Set to 0 first, so the code found afterwards must come from this load.
    gZBLoadErrorCode = 0;
    MgErr const err = LoadVIDescriptiveInfo(vi.get());
    EXPECT_NE(err, mgNoErr);
    // A missing second type is accepted, as in the test with missing resources, so one that is
    // present but unreadable must not look like a missing one.
    EXPECT_NE(err, kNoResourceErr);
    EXPECT_EQ(gZBLoadErrorCode, kLoadErrConPane);
    EXPECT_FALSE(vi->GetSecondTD().GetTDImpPtr());
}

TEST_F(VIDescriptiveInfoTest, DocumentationHeldInMemoryIsNotReadAgain) {
    WriteResFile("/c/v/d.vi", Described());
    std::unique_ptr<VirtualInstrument> vi = VIAt("/c/v/d.vi");
    // The flag alone holds the load back: the file has a full description, and any read would
    // replace the edited text.
    vi->Documentation().loaded = true;
    vi->Documentation().description = "edited";
    EXPECT_EQ(LoadVIDescriptiveInfo(vi.get()), mgNoErr);
    EXPECT_EQ(vi->Documentation().description, "edited");
    // The title and the second type stay empty too, so the flag stops the whole load and not just
    // the documentation.
    EXPECT_EQ(vi->GetTitle(), nullptr);
    EXPECT_FALSE(vi->GetSecondTD().GetTDImpPtr());
}

// A VI that keeps its resource file open reads from it, path or none.
TEST_F(VIDescriptiveInfoTest, TheVIsOwnResourceFileIsReadWithoutAPath) {
    WriteResFile("/c/v/d.vi", Described());
    OwnedPath path = EnginePath("/c/v/d.vi");
    RsrcFile_t* file = nullptr;
    ASSERT_EQ(ROpenFile(path.get(), 1, &file, nullptr, nullptr), mgNoErr);
    std::unique_ptr<VirtualInstrument> vi = NewTestVI(kName, A());
    vi->SetFileVersion(kFlatVersion);
    // The VI gets a reference to the file the test opened. It has no path, so everything read
    // below can only come from this file.
    vi->SetResourceFile(RsrcRefnumValue(file));
    EXPECT_EQ(LoadVIDescriptiveInfo(vi.get()), mgNoErr);
    EXPECT_EQ(Text(vi->GetTitle()), "Pump control");
    EXPECT_EQ(vi->GetSecondTD().GetTypeCode(), kI32);
    EXPECT_FALSE(m_reports.contains("VI must have a path"));
    // The VI lets go of its reader while the file is still open; closing first would leave the
    // reader on a closed file.
    vi->DropResourceReader();
    EXPECT_EQ(RCloseFile(file), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
