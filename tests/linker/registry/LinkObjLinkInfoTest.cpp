// Reading the link-information block of a VI file and loading the refees
// of the references read.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "linker/LinkGraphFixture.h"
#include "linker/registry/LinkRefRegistry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/FourCharCode.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kCurrentVersion = 0x10002000;
constexpr uint32_t kOldVersion = 0x10001FFF;
constexpr uint32_t kOldTestCode = FourCharCode("OLDT");

// The test kind's record after its code: a padded Pascal name, the refee's
// simple name in the refer's context.
MgErr UnFlattenTestRef(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    uint8_t const length = reader->ReadU8();
    std::string name(length, '\0');
    if (length)
        reader->ReadBytes(name.data(), length);
    if (length % 2 == 0)
        reader->Skip(1);
    if (MgErr err = reader->GetError())
        return err;
    auto* ref = new TestLinkRef(Ident(name, refer->Identity().GetContext()), refer);
    return LinkRef::CompleteCreation(ref, ls, 0);
}

constexpr LinkRefReg kTestKind(kTestRefType, UnFlattenTestRef, ReadKindNotBuilt);
// Old files of 'ZBIN' objects store the test kind as kOldTestCode.
constexpr LinkRefCompatMap kTestCompat(kTestRefType, FourCharCode("ZBIN"), kOldTestCode);

// A block in the file form, field by field.
class Block {
public:
    Block& I16(int16_t v) { return Raw({uint8_t(uint16_t(v) >> 8), uint8_t(v)}); }
    Block& I32(int32_t v) {
        auto const u = uint32_t(v);
        return Raw({uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)});
    }
    Block& Code(uint32_t c) { return I32(int32_t(c)); }
    Block& PaddedPStr(std::string const& s) {
        m_bytes.push_back(uint8_t(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        if (s.size() % 2 == 0)
            m_bytes.push_back(0);
        return *this;
    }
    // Marker 1, the object type, the name and the descriptor words.
    Block& Header(uint32_t type, int16_t descriptorWords = 0) {
        I16(1).Code(type).PaddedPStr("Holder.vi").I16(descriptorWords);
        for (int16_t i = 0; i < descriptorWords; ++i)
            I16(0x7F7F);
        return *this;
    }
    Block& Record(uint32_t code, std::string const& refee) { return I16(2).Code(code).PaddedPStr(refee); }
    Block& Raw(std::initializer_list<uint8_t> b) {
        m_bytes.insert(m_bytes.end(), b);
        return *this;
    }
    std::vector<uint8_t> const& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A handle of exactly the bytes.
class BlockHandle {
public:
    explicit BlockHandle(std::vector<uint8_t> const& bytes, size_t size) {
        m_handle = DSNewHandle(uint32_t(size));
        EXPECT_NE(m_handle, nullptr);
        if (m_handle && size)
            std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(size), *m_handle);
    }
    explicit BlockHandle(std::vector<uint8_t> const& bytes) : BlockHandle(bytes, bytes.size()) {}
    ~BlockHandle() { DSDisposeHandle(m_handle); }
    BlockHandle(BlockHandle const&) = delete;
    BlockHandle& operator=(BlockHandle const&) = delete;
    DSHandle get() const { return m_handle; }

private:
    DSHandle m_handle = nullptr;
};

class LinkInfoTest : public LinkGraphTest {
protected:
    void SetUp() override {
        LinkGraphTest::SetUp();
        kTestKind.Register();
        kTestCompat.Register();
        m_path = Owned(fAbsPath, {"c", "Holder.vi"});
        holder = Make("Holder.vi", A(), kLinkObjVI, m_path.get());
    }
    void TearDown() override {
        kTestCompat.Unregister();
        kTestKind.Unregister();
        LinkGraphTest::TearDown();
    }

    MgErr Read(Block const& block, uint32_t version = kCurrentVersion) {
        BlockHandle const h(block.Bytes());
        return holder->UnFlattenRefs(h.get(), version, nullptr);
    }
    std::vector<std::string> RefeeNames() const {
        std::vector<std::string> names;
        for (LinkRef* ref : holder->GetRefs())
            names.push_back(FromPStr(ref->SimpleName()));
        return names;
    }

    TestLinkObj* holder = nullptr;

private:
    OwnedPath m_path;
};

TEST_F(LinkInfoTest, ABlockOfNoReferencesReadsCleanly) {
    CapturedReports reports;
    EXPECT_EQ(Read(Block().Header(FourCharCode("ZBIN")).I32(0).I16(3)), mgNoErr);
    EXPECT_EQ(holder->GetRefs().Size(), 0);
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(LinkInfoTest, EveryRecordBecomesAReferenceOfTheHolder) {
    Block block;
    block.Header(FourCharCode("ZBIN")).I32(2).Record(kTestRefType, "One.vi").Record(kTestRefType, "Four.vi").I16(3);
    EXPECT_EQ(Read(block), mgNoErr);
    EXPECT_EQ(RefeeNames(), (std::vector<std::string>{"One.vi", "Four.vi"}));
    for (LinkRef* ref : holder->GetRefs())
        EXPECT_EQ(ref->GetRefer(), holder);
}

TEST_F(LinkInfoTest, ADescriptorIsSkippedAndReportedOnlyForAVIOfANewFile) {
    struct Case {
        uint32_t type;
        uint32_t version;
        bool reported;
    } const cases[] = {
        {FourCharCode("ZBIN"), 0x04108000, true},
        {FourCharCode("ZBCC"), 0x04108000, true},
        {FourCharCode("ZBIN"), 0x04107FFF, false},
        {FourCharCode("VIDS"), 0x04108000, false},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        Block block;
        block.Header(c.type, 2).I32(1).Record(kTestRefType, "Sub.vi").I16(3);
        EXPECT_EQ(Read(block, c.version), mgNoErr);
        EXPECT_EQ(reports.contains("Why do we have a descriptor for \""), c.reported) << c.version;
    }
    EXPECT_EQ(holder->GetRefs().Size(), 4);
}

TEST_F(LinkInfoTest, ACountAboveTheRecordsReadsThemAndIsInconsistent) {
    CapturedReports reports;
    EXPECT_EQ(Read(Block().Header(FourCharCode("ZBIN")).I32(2).Record(kTestRefType, "Only.vi").I16(3)), 74);
    EXPECT_EQ(RefeeNames(), std::vector<std::string>{"Only.vi"});
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(reports.last().text, "linker info inconsistent for \"" + Text(holder->GetPath()) + "\"");
}

TEST_F(LinkInfoTest, AMissingEndMarkerIsInconsistent) {
    CapturedReports reports;
    EXPECT_EQ(Read(Block().Header(FourCharCode("ZBIN")).I32(1).Record(kTestRefType, "Only.vi").I16(4)), 74);
    EXPECT_TRUE(reports.contains("linker info inconsistent for \""));
}

TEST_F(LinkInfoTest, AnUnknownClassEndsTheReadWithTheReport) {
    CapturedReports reports;
    Block block;
    block.Header(FourCharCode("ZBIN"))
        .I32(3)
        .Record(kTestRefType, "Kept.vi")
        .Record(FourCharCode("QQQQ"), "Lost.vi")
        .Record(kTestRefType, "Never.vi")
        .I16(3);
    EXPECT_EQ(Read(block), 74);
    // The reference read before the failure stays.
    EXPECT_EQ(RefeeNames(), std::vector<std::string>{"Kept.vi"});
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    EXPECT_EQ(reports.last().file, "linker/LinkObj");
    EXPECT_EQ(reports.last().text, "LinkObj::UnFlattenRefs: error 74 unflattening linkref class 'QQQQ'. vi=\"" +
                                       Text(holder->GetPath()) + "\"");
}

TEST_F(LinkInfoTest, ABlockWithoutThePublicMarkerReadsNoReference) {
    CapturedReports reports;
    Block block;
    block.I16(0).Code(FourCharCode("ZBIN")).PaddedPStr("Holder.vi").I16(0).I32(1).Record(kTestRefType, "Sub.vi").I16(3);
    EXPECT_EQ(Read(block), 74);
    EXPECT_EQ(holder->GetRefs().Size(), 0);
    std::vector<CapturedReport> const all = reports.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].level, kDWarn);
    EXPECT_EQ(all[0].text, "LinkInfo for \"" + Text(holder->GetPath()) + "\" has no public");
    EXPECT_EQ(all[1].level, kDWarnInternal);
    EXPECT_NE(all[1].text.find("LinkObj::UnFlattenRefs: error 74 unflattening linkref class '"), std::string::npos);
}

TEST_F(LinkInfoTest, OldFilesTranslateTheCodesByTheObjectType) {
    Block block;
    block.Header(FourCharCode("ZBIN")).I32(1).Record(kOldTestCode, "Old.vi").I16(3);
    EXPECT_EQ(Read(block, kOldVersion), mgNoErr);
    EXPECT_EQ(RefeeNames(), std::vector<std::string>{"Old.vi"});
    // A new file stores the code itself; another object type has no mapping.
    EXPECT_EQ(Read(block, kCurrentVersion), 74);
    Block other;
    other.Header(FourCharCode("VIDS")).I32(1).Record(kOldTestCode, "Old.vi").I16(3);
    EXPECT_EQ(Read(other, kOldVersion), 74);
    EXPECT_EQ(holder->GetRefs().Size(), 1);
}

TEST_F(LinkInfoTest, EveryTruncationOfAValidBlockIsRefused) {
    Block block;
    block.Header(FourCharCode("ZBIN"), 1)
        .I32(2)
        .Record(kTestRefType, "One.vi")
        .Record(kTestRefType, "Second.vi")
        .I16(3);
    {
        BlockHandle const whole(block.Bytes());
        ASSERT_EQ(holder->UnFlattenRefs(whole.get(), kCurrentVersion, nullptr), mgNoErr);
    }
    CapturedReports reports;
    for (size_t size = 0; size < block.Bytes().size(); ++size) {
        BlockHandle const cut(block.Bytes(), size);
        EXPECT_EQ(holder->UnFlattenRefs(cut.get(), kCurrentVersion, nullptr), 74) << size;
    }
    EXPECT_EQ(holder->UnFlattenRefs(nullptr, kCurrentVersion, nullptr), 74);
}

TEST_F(LinkInfoTest, ABadDescriptorCountIsRefused) {
    for (int16_t words : {int16_t(-1), int16_t(0x7FFF)}) {
        Block block;
        block.I16(1).Code(FourCharCode("ZBIN")).PaddedPStr("Holder.vi").I16(words).I32(0).I16(3);
        CapturedReports reports;
        EXPECT_EQ(Read(block), 74) << words;
    }
}

// A reference that answers its load with a set result.
TEST_F(LinkGraphTest, LoadingTheRefeesAsksEveryReferenceAndKeepsTheFirstFailure) {
    TestLinkObj* holder = Make("Holder.vi", A(), kLinkObjVI);
    std::vector<TestLinkRef*> refs;
    for (char const* name : {"First.vi", "Second.vi", "Third.vi"}) {
        refs.push_back(new TestLinkRef(Ident(name, A()), holder));
        ASSERT_EQ(LinkRef::CompleteCreation(refs.back(), nullptr, 0), mgNoErr);
    }
    refs[1]->loadResult = mFullErr;
    EXPECT_EQ(holder->LoadRefees(nullptr), mFullErr);
    for (TestLinkRef* ref : refs)
        EXPECT_EQ(ref->loads, 1);
    EXPECT_EQ(Make("Empty.vi", A(), kLinkObjVI)->LoadRefees(nullptr), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
