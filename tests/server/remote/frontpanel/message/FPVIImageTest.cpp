// The walk over a VI image a client sends: the descriptor's words, the
// blocks kept for the load, and tails that end inside the descriptor or a
// block; the refusals of the load before it opens the image.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "context/support/ContextChain.h"
#include "context/support/ContextTestSupport.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/message/FPVIImage.h"

namespace ZB_FILE_LOCAL {

// A descriptor with the VI type and the names, then blocks of the given
// sizes whose bytes are their index; lengths native, as after the read.
std::vector<uint8_t> Image(int32_t viType, std::vector<uint32_t> const& blocks) {
    // Zero-filled, so descriptor fields not set below read as 0.
    std::vector<uint8_t> tail(kFPImageDescriptorSize, 0);
    SetALong(tail.data() + 536, viType);
    SetALong(tail.data() + 8, 0x8020);
    // Both names are a length byte followed by the text: 4 at byte 16 with "a.vi" from 17, and 3
    // at byte 272 with "a/b" from 273.
    tail[16] = 4;
    std::memcpy(&tail[17], "a.vi", 4);
    tail[272] = 3;
    std::memcpy(&tail[273], "a/b", 3);
    for (size_t i = 0; i < blocks.size(); ++i) {
        uint32_t const n = blocks[i];
        uint8_t len[4];
        // Copied in host order, unlike the descriptor's words, which go through SetALong.
        std::memcpy(len, &n, 4);
        tail.insert(tail.end(), len, len + 4);
        // Filling a block with its index lets a test tell from one byte which block a pointer
        // landed in. A size of 0 adds nothing after the length word.
        tail.insert(tail.end(), n, static_cast<uint8_t>(i));
    }
    return tail;
}

// Of six blocks, block 0 is the code and block 2 the panel data.
TEST(FPVIImageTest, APanelImageGivesItsDescriptorAndItsCodeAndPanelData) {
    std::vector<uint8_t> const tail = Image(2, {10, 0, 3, 0, 0, 0});
    FPVIImage image;
    ASSERT_EQ(FPPParseVIImage(tail.data(), static_cast<uint32_t>(tail.size()), false, &image), mgNoErr);
    EXPECT_EQ(image.viType, 2);
    EXPECT_EQ(image.flags, 0x8020u);
    EXPECT_EQ(TextOf(image.name), "a.vi");
    EXPECT_EQ(TextOf(image.requestedName), "a/b");
    EXPECT_EQ(image.code.size, 10u);
    // The pointer leads into the tail itself, just past the first length word, so the tail must
    // outlive the parsed image.
    EXPECT_EQ(image.code.data, tail.data() + kFPImageDescriptorSize + 4);
    EXPECT_EQ(image.panelData.size, 3u);
    EXPECT_EQ(image.panelData.data[0], 2);
    EXPECT_EQ(image.path.data, nullptr);
}

// With nine blocks, block 2 is the path and the panel data moves to block 4, so the debugging flag
// decides what a block means as well as how many there are.
TEST(FPVIImageTest, ADebuggingImageHasNineBlocksWithThePath) {
    std::vector<uint8_t> const tail = Image(2, {1, 0, 5, 5, 7, 0, 0, 0, 0});
    FPVIImage image;
    ASSERT_EQ(FPPParseVIImage(tail.data(), static_cast<uint32_t>(tail.size()), true, &image), mgNoErr);
    EXPECT_EQ(image.path.size, 5u);
    EXPECT_EQ(image.path.data[0], 2);
    EXPECT_EQ(image.panelData.size, 7u);
    EXPECT_EQ(image.panelData.data[0], 4);
    // The same bytes are too few for a debugging image's nine blocks.
    std::vector<uint8_t> const panel = Image(2, {1, 0, 3, 0, 0, 0});
    EXPECT_EQ(FPPParseVIImage(panel.data(), static_cast<uint32_t>(panel.size()), true, &image), mgArgErr);
}

TEST(FPVIImageTest, TailsThatEndTooSoonAreRefused) {
    std::vector<uint8_t> const whole = Image(2, {10, 0, 3, 0, 0, 0});
    struct Case {
        char const* name;
        uint32_t size;
    };
    Case const cases[] = {
        {"nothing", 0},
        {"inside the descriptor", kFPImageDescriptorSize - 1},
        {"inside a length word", kFPImageDescriptorSize + 2},
        {"inside the first block", kFPImageDescriptorSize + 4 + 9},
        {"one byte short", static_cast<uint32_t>(whole.size()) - 1},
    };
    for (Case const& c : cases) {
        std::vector<uint8_t> const cut(whole.begin(), whole.begin() + c.size);
        FPVIImage image;
        EXPECT_EQ(FPPParseVIImage(cut.data(), c.size, false, &image), mgArgErr) << c.name;
    }
    std::vector<uint8_t> huge = Image(2, {0, 0, 0, 0, 0, 0});
    // In 32-bit arithmetic an offset plus this length comes out 16 below the offset, which looks
    // like a place inside the tail. The length has to be held against the bytes that remain.
    uint32_t const lie = 0xFFFFFFF0u;
    std::memcpy(huge.data() + kFPImageDescriptorSize, &lie, 4);
    FPVIImage image;
    EXPECT_EQ(FPPParseVIImage(huge.data(), static_cast<uint32_t>(huge.size()), false, &image), mgArgErr);
}

class FPVIImageLoadTest : public ContextTest {};

TEST_F(FPVIImageLoadTest, APanelClientsImageOfAProbeIsRefusedWith1035AndNoContextWith1011) {
    ContextChain chain(NewTarget("RT", "localhost"));
    // The name is a length byte and its text, split so that the hex escape does not take the c as
    // a digit.
    auto conn = std::make_unique<FPServerConnection>(reinterpret_cast<unsigned char const*>("\x01" "c"), 0x7F000001,
                                                     1, 0, false);
    std::vector<uint8_t> const probe = Image(1, {4, 0, 0, 0, 0, 0});
    VirtualInstrument* vi = nullptr;
    // The image is a probe's here too, yet the result is 1011, so the missing context is noticed
    // before the VI type.
    EXPECT_EQ(LoadVIFromMemImage(nullptr, probe.data(), static_cast<uint32_t>(probe.size()), &vi, conn.get()), 1011);
    EXPECT_EQ(LoadVIFromMemImage(chain.context, probe.data(), static_cast<uint32_t>(probe.size()), &vi, conn.get()),
              kFPErrNotStandardVI);
    // 100 bytes end inside the descriptor, so the size is refused before the type at byte 536
    // could be read.
    EXPECT_EQ(LoadVIFromMemImage(chain.context, probe.data(), 100, &vi, conn.get()), mgArgErr);
    EXPECT_EQ(vi, nullptr);
}

}  // namespace ZB_FILE_LOCAL
