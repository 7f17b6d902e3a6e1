// The link information of main.vi read back through the engine: 'LIvi'
// through the link object's own reader gives the reference to sub.vi by its
// relative path, and the record of 'LIds' is the call site's 'DSDS' at the
// offset of the layout; the reentrant sub's 'CLNM' names a clone for each
// call site of its main.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FixGenTestSupport.h"
#include "FixResImage.h"
#include "data/flatten/ZBDataReader.h"
#include "fixtures/TestVIs.h"
#include "linker/LinkerInit.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/records/TypedLinkSaveInfo.h"
#include "linker/refs/VIToVILinkRef.h"
#include "linker/vilife/CloneNameMap.h"
#include "linker/vilife/CloneNameMapFlatten.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/PathText.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"

namespace {

class Holder final : public LinkObj {
public:
    explicit Holder(LinkIdentity const& id) : LinkObj(id) {}
    uint32_t GetType() const override { return kLinkObjVI; }
};

std::string Simple(LinkIdentity const& id) {
    unsigned char const* p = id.GetSimpleName();
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

class LinkInfoFixtureTest : public testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        StartFixGen();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitLinker(), mgNoErr);
    }
};

}  // namespace

TEST_F(LinkInfoFixtureTest, MainsVIRecordsGiveTheReferenceToSub) {
    FixResImage file(WrittenFixture("main.vi"));
    ASSERT_EQ(file.Error(), mgNoErr);
    FixBytes const info = file.Bytes(FixCode("LIvi"));
    UHandle block = FixNewHandle(info);
    ASSERT_NE(block, nullptr);
    static unsigned char const kName[] = "\x07" "main.vi";
    static unsigned char const kDrive[] = "\x01" "c";
    Path_t** path = FMakePath(nullptr, fAbsPath, kDrive, kName, nullptr);
    auto* holder = new Holder(LinkIdentity(kName, nullptr, path, LinkIdentity::kNotArchiveMember));
    FDestroyPath(&path);
    LinkObj::CompleteCreation(holder, nullptr);
    CapturedReports reports;
    EXPECT_EQ(holder->UnFlattenRefs(block, kFixVersion, nullptr), mgNoErr);
    EXPECT_FALSE(reports.contains("inconsistent"));
    EXPECT_FALSE(reports.contains("error"));
    DSDisposeHandle(block);
    ASSERT_EQ(holder->GetRefs().Size(), 1);
    LinkRef const* ref = holder->GetRefs()[0];
    EXPECT_NE(dynamic_cast<VIToVILinkRef const*>(ref), nullptr) << "a subVI call";
    EXPECT_EQ(Simple(ref->Identity()), "sub.vi");
    holder->RemoveRecurse();
}

TEST_F(LinkInfoFixtureTest, MainsDataSpaceRecordIsTheCallSiteWord) {
    FixResImage file(WrittenFixture("main.vi"));
    ASSERT_EQ(file.Error(), mgNoErr);
    FixBytes const info = file.Bytes(FixCode("LIds"));
    // The block read as the link object reads it, up to its one record.
    MemInputBuf input(info.data(), uint32_t(info.size()));
    ZBDataReader reader(&input, kFixVersion, nullptr, 0, kBigEndianizer);
    EXPECT_EQ(reader.ReadI16(), 1);
    EXPECT_EQ(uint32_t(reader.Read4Char()), FixCode("VIDS"));
    uint8_t const length = reader.ReadU8();
    reader.Skip(length + (1 + length) % 2);
    EXPECT_EQ(reader.ReadI16(), 0) << "no descriptor";
    EXPECT_EQ(reader.ReadI32(), 1) << "one record";
    EXPECT_EQ(reader.ReadI16(), 2);
    EXPECT_EQ(uint32_t(reader.Read4Char()), FixCode("DSDS"));
    MgErr err = 1;
    std::unique_ptr<LinkRefSaveInfo> saved(OffsetLinkSaveInfo::Read(&err, FixCode("DSDS"), &reader));
    ASSERT_EQ(err, mgNoErr);
    EXPECT_EQ(reader.ReadI16(), 3) << "the end marker";
    EXPECT_EQ(reader.GetError(), mgNoErr);
    auto const* offsets = static_cast<OffsetLinkSaveInfo const*>(saved.get());
    std::unique_ptr<DSTM> map;
    FixLayout layout;
    ASSERT_EQ(FixTypeMap(MainVI(), &map, &layout), mgNoErr);
    ASSERT_EQ(offsets->m_offsets.Size(), 1);
    EXPECT_EQ(offsets->m_offsets[0], layout.Offset("call"));
}

TEST_F(LinkInfoFixtureTest, TheReentrantSubNamesAClonePerCallSiteOfMain) {
    FixResImage sub(WrittenFixture("sub-reentrant.vi"));
    ASSERT_EQ(sub.Error(), mgNoErr);
    FixBytes const names = sub.Bytes(FixCode("CLNM"));
    ASSERT_FALSE(names.empty());
    MemInputBuf input(names.data(), uint32_t(names.size()));
    ZBDataReader reader(&input, kFixVersion, nullptr, 0, kBigEndianizer);
    CloneNameMap* map = nullptr;
    LinkIdentity const self(reinterpret_cast<unsigned char const*>("\x10" "sub-reentrant.vi"), nullptr, nullptr,
                            LinkIdentity::kArchiveUnknown);
    ASSERT_EQ(UnflattenCloneNameMap(&map, &reader, self), mgNoErr);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->Size(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(map->At(i)->cNum, i + 1);
        EXPECT_EQ(map->At(i)->objId, i + 1);
        EXPECT_EQ(Simple(map->At(i)->callerIdentity), "main-reentrant.vi");
    }
    delete map;

    FixResImage main(WrittenFixture("main-reentrant.vi"));
    ASSERT_EQ(main.Error(), mgNoErr);
    FixBytes const info = main.Bytes(FixCode("LIds"));
    std::string const text(info.begin(), info.end());
    EXPECT_NE(text.find("DSDS"), std::string::npos);
    EXPECT_NE(text.find("sub-reentrant.vi"), std::string::npos);
}
