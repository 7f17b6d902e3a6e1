// Type resources of VI files: the saved type form of newer files and the
// flat descriptors under the older names of files up to 0x08002170, and the
// connector-pane type read in the order of its resources.

#include "panel/load/VIFileFixture.h"
#include "panel/load/VIFileInfo.h"
#include "panel/load/VITypeResource.h"
#include "panel/load/VIResourceBytes.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/saved/TDTypeResource.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace viload;

// These tests read type resources at a version the caller passes in, which decides both the
// resource name and the form of the bytes. The old version is the last one with flat descriptors.
// I32 and double serve as two types that are easy to tell apart, so the type code that comes back
// shows which resource was read. Most tests get their file from Open(), which keeps it in the
// fixture until the next Open() or the end of the test; the last test reads by path instead.
constexpr uint32_t kOldVersion = kLastFlatTypeResVersion;
constexpr uint32_t kNewVersion = 0x08208002;
constexpr uint8_t kI32 = 0x03;
constexpr uint8_t kDouble = 0x0A;

class VITypeResourceTest : public VIFileTest {
protected:
    void SetUp() override {
        VIFileTest::SetUp();
        RegisterTypeDescFamilies();
    }
    void TearDown() override {
        // The file has to be closed before the base fixture is torn down.
        if (m_file)
            RCloseFile(m_file);
        VIFileTest::TearDown();
    }
    // The fixture keeps ownership of the returned file, so a test must not close it. A file still
    // open from an earlier call is closed first, because the same path is written again.
    RsrcFile_t* Open(std::vector<Res> const& res) {
        if (m_file)
            RCloseFile(m_file);
        WriteResFile("/c/v/t.vi", res);
        OwnedPath path = EnginePath("/c/v/t.vi");
        EXPECT_EQ(ROpenFile(path.get(), 0, &m_file, nullptr, nullptr), mgNoErr);
        return m_file;
    }

    RsrcFile_t* m_file = nullptr;
};

TEST_F(VITypeResourceTest, OldFilesReadTheFlatDescriptorUnderTheOldName) {
    // 'CONP' holds bytes that are not the expected type, so getting I32 shows that an old file is
    // read from 'CPTM' although 'CONP' was asked for.
    RsrcFile_t* file = Open({{FourCharCode("CPTM"), 0, flat::Desc(kI32)}, {FourCharCode("CONP"), 0, {1, 2, 3}}});
    TDImpPtr type;
    ASSERT_EQ(ReadTypeResource(&type, file, kResTypeCONP, 0, A(), kOldVersion), mgNoErr);
    ASSERT_TRUE(type);
    EXPECT_EQ(TDR(type, 1).GetTypeCode(), kI32);

    TDImpPtr none;
    EXPECT_EQ(ReadTypeResource(&none, file, kResTypeCPC2, 0, A(), kOldVersion), kNoResourceErr) << "no 'CPCT'";
    EXPECT_EQ(ReadTypeResource(nullptr, file, kResTypeCONP, 0, A(), kOldVersion), mgArgErr);
}

TEST_F(VITypeResourceTest, AnOldFileAskedForATypeWithoutAnOldNameReadsItsOwn) {
    // 'VITS' has no older name to translate to. The read goes on under its own name and succeeds,
    // with a warning in the reports.
    RsrcFile_t* file = Open({{FourCharCode("VITS"), 0, flat::Desc(kI32)}});
    TDImpPtr type;
    EXPECT_EQ(ReadTypeResource(&type, file, FourCharCode("VITS"), 0, A(), kOldVersion), mgNoErr);
    EXPECT_TRUE(m_reports.contains("don't know the old restype for VITS"));
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_TRUE(type);
}

TEST_F(VITypeResourceTest, BytesThatHoldNoDescriptorGive74) {
    // One file serves both forms: the old version reads the four bytes of 'CPTM', the new one the
    // 40 zero bytes of 'CONP'. Both have to fail and leave the type empty.
    RsrcFile_t* file = Open({{FourCharCode("CPTM"), 0, {0, 40, 0, kI32}}, {FourCharCode("CONP"), 0, Bytes(40)}});
    TDImpPtr type;
    EXPECT_EQ(ReadTypeResource(&type, file, kResTypeCONP, 0, A(), kOldVersion), kShortResourceErr);
    EXPECT_FALSE(type);
    EXPECT_EQ(ReadTypeResource(&type, file, kResTypeCONP, 0, A(), kNewVersion), kShortResourceErr)
        << "a saved list without a type is no success";
    EXPECT_FALSE(type);
}

TEST_F(VITypeResourceTest, NewerFilesReadTheSavedTypeForm) {
    // The file is created empty and the type is written into it through WriteTypeResource, so this
    // checks writing and reading together. It is not the fixture's file, so the test closes it.
    OwnedPath path = EnginePath("/c/v/n.vi");
    ASSERT_EQ(RCreateFile(path.get(), 1, FourCharCode("ZMBL"), FourCharCode("ZBIN"), 0666), mgNoErr);
    RsrcFile_t* file = nullptr;
    ASSERT_EQ(ROpenFile(path.get(), 0, &file, nullptr, nullptr), mgNoErr);
    ASSERT_EQ(WriteTypeResource(0, file, kResTypeCONP, kNewVersion, FromFlat(flat::Desc(kDouble))), mgNoErr);
    TDImpPtr type;
    EXPECT_EQ(ReadTypeResource(&type, file, kResTypeCONP, 0, A(), kNewVersion), mgNoErr);
    EXPECT_EQ(TDR(type, 1).GetTypeCode(), kDouble);
    TDImpPtr none;
    EXPECT_EQ(ReadTypeResource(&none, file, kResTypeCPC2, 0, A(), kNewVersion), kNoResourceErr);
    RCloseFile(file);
}

TEST_F(VITypeResourceTest, TheConnectorPaneIsTheFirstTypeFound) {
    Bytes const record = SaveRecord(kOldVersion);
    // The two candidates hold different types. With the panel types included, 'CPCT' is found
    // first and gives double; without them, 'CPTM' gives I32.
    RsrcFile_t* file = Open({{FourCharCode("ZBSR"), 0, record},
                             {FourCharCode("CPCT"), 0, flat::Desc(kDouble)},
                             {FourCharCode("CPTM"), 0, flat::Desc(kI32)}});
    TDImpPtr type;
    ReadConPaneTypeFromFile(&type, file, nullptr, A(), 0, 1, 0);
    EXPECT_EQ(TDR(type, 1).GetTypeCode(), kDouble);
    ReadConPaneTypeFromFile(&type, file, nullptr, A(), 0, 0, 0);
    EXPECT_EQ(TDR(type, 1).GetTypeCode(), kI32) << "without panel types the search starts at 'CONP'";
}

TEST_F(VITypeResourceTest, TheConnectorPaneOfAFileByPath) {
    Bytes const record = SaveRecord(kOldVersion);
    WriteResFile("/c/v/p.vi", {{FourCharCode("ZBSR"), 0, record}, {FourCharCode("CPTM"), 0, flat::Desc(kI32)}});
    // The archive holds the same valid descriptor as the VI, so an empty answer can only come from
    // its file type.
    WriteResFile("/c/v/lib.llb", {{FourCharCode("CPTM"), 0, flat::Desc(kI32)}}, FourCharCode("ZBAR"));
    OwnedPath vi = EnginePath("/c/v/p.vi");
    TDR type;
    EXPECT_EQ(GetVIConPaneTypeByPath(&type, A(), vi.get(), FourCharCode("VI* "), 0)->GetTypeCode(), kI32);
    OwnedPath archive = EnginePath("/c/v/lib.llb");
    EXPECT_TRUE(GetVIConPaneTypeByPath(&type, A(), archive.get(), FourCharCode("VI* "), 0)->IsEmpty())
        << "a file of another type has none";
    // The same VI gave I32 above; here it is refused because a control is wanted.
    EXPECT_TRUE(GetControlConPaneTypeByPath(&type, A(), vi.get(), 0)->IsEmpty()) << "a VI is no control";
}

}  // namespace ZB_FILE_LOCAL
