// The record of a VI: its image, paths and panel data as length-prefixed
// blocks after the caller's header and reserved bytes, and the VI image
// routine the context layer uses.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/dirchain/ShellServices.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/FourCharCode.h"
#include "platform/HostRootSandbox.h"
#include "server/remote/RTPanelFixture.h"
#include "server/remote/paneldata/RTVIImage.h"
#include "server/remote/paneldata/RTVIRecord.h"
#include "support/PathTestSupport.h"
#include "support/VITestSupport.h"

namespace rtpanel {
namespace {

constexpr char kImage[] = "RSRC image bytes";

class RTVIRecordTest : public RTPanelFixture {
protected:
    void SetUp() override {
        RTPanelFixture::SetUp();
        m_path = Owned(0, {"c", "rtvirecord.vi"});
        std::filesystem::create_directories(m_box.Host("/c"));
        std::ofstream(m_box.Host("/c/rtvirecord.vi"), std::ios::binary) << kImage;
        VI()->SetVIPath(m_path.get());
    }
    void TearDown() override {
        VI()->SetVIPath(nullptr);
        RTPanelFixture::TearDown();
    }

    // The blocks from the given offset: each length and its bytes.
    static std::vector<std::string> Blocks(UHandle h, int32_t from, int32_t end) {
        std::vector<std::string> blocks;
        for (int32_t at = from; at + 4 <= end;) {
            int32_t const n = GetALong(*h + at);
            blocks.emplace_back(reinterpret_cast<char const*>(*h + at + 4), static_cast<size_t>(n));
            at += 4 + n;
        }
        return blocks;
    }

    HostRootSandbox m_box;
    OwnedPath m_path;
};

TEST_F(RTVIRecordTest, TheBlocksFollowTheReservedBytesInTheirOrder) {
    SetDCOByte(Entry(0), zb::fpdata::kEntByteCompare, 1);
    Value(0) = 5;  // differs from its default
    UHandle const packet = DSNewHClr(8);
    int32_t size = 0;
    VIRecordSummary summary{};
    ASSERT_EQ(BuildVIRecord(packet, &size, VI(), 52, 580, &summary, false, nullptr), mgNoErr);
    int32_t const panel = 4 + kObjects * 12;
    EXPECT_EQ(summary.payloadSize, 24 + int32_t{sizeof kImage - 1} + panel);
    EXPECT_EQ(size, 52 + 580 + summary.payloadSize);
    EXPECT_EQ(summary.one, 1u);
    EXPECT_EQ(summary.name[0], 8);
    std::vector<std::string> const blocks = Blocks(packet, 632, size);
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(blocks[0], kImage);
    EXPECT_EQ(blocks[1], "");
    EXPECT_EQ(blocks[2].size(), static_cast<size_t>(panel));
    for (size_t i = 3; i < 6; ++i)
        EXPECT_EQ(blocks[i], "");

    ASSERT_EQ(BuildVIRecord(packet, &size, VI(), 52, 580, &summary, true, nullptr), mgNoErr);
    std::vector<std::string> const withPaths = Blocks(packet, 632, size);
    ASSERT_EQ(withPaths.size(), 9u);
    EXPECT_EQ(withPaths[2], withPaths[3]);
    EXPECT_FALSE(withPaths[2].empty());
    EXPECT_EQ(summary.payloadSize,
              24 + int32_t{sizeof kImage - 1} + panel + 12 + 2 * static_cast<int32_t>(withPaths[2].size()));
    DSDisposeHandle(packet);
}

TEST_F(RTVIRecordTest, AllDefaultValuesGiveAnEmptyPanelBlock) {
    for (int32_t i = 0; i < kObjects; ++i)
        Default(i) = Value(i);
    UHandle const packet = DSNewHClr(8);
    int32_t size = 0;
    VIRecordSummary summary{};
    ASSERT_EQ(BuildVIRecord(packet, &size, VI(), 100, 0, &summary, false, nullptr), mgNoErr);
    EXPECT_EQ(Blocks(packet, 100, size)[2], "");
    DSDisposeHandle(packet);
}

TEST_F(RTVIRecordTest, TheContextLayerGetsTheImageOfThisProcessorOnly) {
    InstallVIImageServices();
    auto const flatten = GetContextServices().flattenVIForCodeID;
    ASSERT_NE(flatten, nullptr);
    int32_t size = 0;
    UHandle bytes = nullptr;
    bool copy = false;
    ASSERT_EQ(flatten(VI(), 0, &size, &bytes, &copy, kZBProcessorCode, nullptr), mgNoErr);
    EXPECT_EQ(size, int32_t{sizeof kImage - 1});
    EXPECT_TRUE(copy);
    DSDisposeHandle(bytes);
    EXPECT_EQ(flatten(VI(), 0, &size, &bytes, &copy, FourCharCode("POWE"), nullptr), mgArgErr)
        << "the image of another processor";
    EXPECT_EQ(bytes, nullptr);
}

TEST_F(RTVIRecordTest, AClonesImageIsThatOfTheVIItWasClonedFrom) {
    auto const clone = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "clone.vi"), m_context);
    clone->SetVIFlags3(clone->GetVIFlags3() | VirtualInstrument::kCloneFlag);
    clone->SetCloneSource(VI());
    int32_t mustDispose = 0;
    int32_t size = 0;
    UHandle image = nullptr;
    ASSERT_EQ(GetVIImage(clone.get(), &mustDispose, &size, &image), mgNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(*image), static_cast<size_t>(size)), kImage);
    EXPECT_EQ(mustDispose, 1);
    DSDisposeHandle(image);
}

// A VI kept in a VI-library archive sends its member, not the archive.
TEST_F(RTVIRecordTest, AVIInALibraryArchiveSendsItsMember) {
    std::ofstream(m_box.Host("/c/tools.llb"), std::ios::binary) << "the whole archive";
    OwnedPath const member = Owned(0, {"c", "tools.llb", "member.vi"});
    VI()->SetVIPath(member.get());
    static int archiveStandIn;
    static RsrcFile_t* const kArchive = reinterpret_cast<RsrcFile_t*>(&archiveStandIn);
    static int closes;
    closes = 0;
    ShellServices const saved = GetShellServices();
    ShellServices& shell = GetShellServices();
    shell.openArchive = [](Path_t**, RsrcFile_t** ref, int32_t mode) -> MgErr {
        *ref = mode == 1 ? kArchive : nullptr;
        return *ref ? mgNoErr : mgArgErr;
    };
    shell.closeArchive = [](RsrcFile_t* ref) -> MgErr {
        closes += ref == kArchive;
        return mgNoErr;
    };
    shell.archiveExtractResourceHandle = [](RsrcFile_t* ref, ConstPStr name, UHandle* out) -> MgErr {
        if (ref != kArchive || std::string(reinterpret_cast<char const*>(name + 1), name[0]) != "member.vi")
            return fnfErr;
        *out = DSNewHandle(6);
        std::memcpy(**out, "member", 6);
        return mgNoErr;
    };
    int32_t mustDispose = 0;
    int32_t size = 0;
    UHandle image = nullptr;
    EXPECT_EQ(GetVIImage(VI(), &mustDispose, &size, &image), mgNoErr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(*image), static_cast<size_t>(size)), "member");
    EXPECT_EQ(closes, 1) << "the archive is closed again";
    DSDisposeHandle(image);

    shell.archiveExtractResourceHandle = nullptr;
    EXPECT_EQ(GetVIImage(VI(), &mustDispose, &size, &image), fnfErr) << "no member, no image";
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(size, 0);
    shell = saved;
    VI()->SetVIPath(m_path.get());
}

}  // namespace
}  // namespace rtpanel
