// The relocation list walker with both site codecs on byte buffers of
// exactly the block's size: callback, block-relative and self-relative
// sites, patching again and undoing, carries, bad kinds, sites outside the
// block and lists cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exec/code/CodeRelocation.h"
#include "exec/sched/GenCallbacks.h"
#include "RelocationListImage.h"
#include "exec/code/RelocationSites.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;
using List = RelocationListImage;

// Truncated to the build's pointer width.
uintptr_t Wide(uint64_t v) {
    return static_cast<uintptr_t>(v);
}

uint32_t Big32(uint8_t const* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void PutBig32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A heap block of exactly its size, so that a byte past it is an overrun.
class ExactBlock {
public:
    explicit ExactBlock(size_t size) : m_bytes(new uint8_t[size]()), m_size(size) {}
    uint8_t* data() { return m_bytes.get(); }
    int32_t size() const { return static_cast<int32_t>(m_size); }
    uint8_t* at(size_t offset) { return m_bytes.get() + offset; }
    void Put(size_t offset, Bytes const& bytes) { std::memcpy(at(offset), bytes.data(), bytes.size()); }
    Bytes Copy() const { return Bytes(m_bytes.get(), m_bytes.get() + m_size); }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_size;
};

// What the test knows of a codec, written independently of it.
struct Codec {
    char const* name;
    RelocationSites const& (*sites)();
    size_t addressSize;
    size_t selfSize;
    uint64_t mask;
    // A base whose sum with 0x20 carries out of the low half, and that sum.
    uint64_t carryBase;
    uint64_t carried;
    void (*plant)(uint8_t* site, uint64_t value);
    uint64_t (*read)(uint8_t const* site);
    void (*plantWord)(uint8_t* word, uint64_t value);
    uint64_t (*readWord)(uint8_t const* word);
};

// lis r3,hi / ori r3,r3,lo.
void PlantPair(uint8_t* site, uint64_t value) {
    PutBig32(site, 0x3C600000u | static_cast<uint32_t>(value >> 16 & 0xFFFF));
    PutBig32(site + 4, 0x60630000u | static_cast<uint32_t>(value & 0xFFFF));
}

uint64_t ReadPair(uint8_t const* site) {
    EXPECT_EQ(Big32(site) & 0xFFFF0000u, 0x3C600000u) << "first instruction's opcode bits";
    EXPECT_EQ(Big32(site + 4) & 0xFFFF0000u, 0x60630000u) << "second instruction's opcode bits";
    return uint64_t{Big32(site) & 0xFFFF} << 16 | (Big32(site + 4) & 0xFFFF);
}

void PlantBig32(uint8_t* p, uint64_t v) {
    PutBig32(p, static_cast<uint32_t>(v));
}

uint64_t ReadBig32(uint8_t const* p) {
    return Big32(p);
}

void PlantNative(uint8_t* p, uint64_t v) {
    auto const w = static_cast<uintptr_t>(v);
    std::memcpy(p, &w, sizeof w);
}

uint64_t ReadNative(uint8_t const* p) {
    uintptr_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

constexpr bool kWidePointers = sizeof(uintptr_t) == 8;

Codec const kCodecs[] = {
    {"PowerPC", PowerPCRelocationSites, 8, 8, 0xFFFFFFFFu, 0x0001FFF0u, 0x00020010u, PlantPair, ReadPair,
     PlantBig32, ReadBig32},
    {"Host", HostRelocationSites, sizeof(uintptr_t), 2 * sizeof(uintptr_t), UINTPTR_MAX,
     kWidePointers ? 0x1FFFFFFF0u : 0xFFFFFFF0u, kWidePointers ? 0x200000010u : 0x10u, PlantNative, ReadNative,
     PlantNative, ReadNative},
};

class CodeRelocationTest : public testing::TestWithParam<Codec> {
protected:
    Codec const& C() const { return GetParam(); }

    int32_t Patch(ExactBlock& block, size_t listOffset, uintptr_t base) {
        return PatchRelocationList(C().sites(), block.data(), block.size(), listOffset, base);
    }

    uint64_t Shifted(uint64_t delivered, uintptr_t base) const { return (delivered + base) & C().mask; }

    CapturedReports m_reports;
};

TEST_P(CodeRelocationTest, CallbackSitesReceiveTheRoutineOfTheirSlot) {
    uint32_t const slots[] = {0, 445, 653, 856};
    Bytes const list = List()
                           .Record(16, 0)
                           .Record(40, 445)
                           .Record(64, 653)
                           .Record(96, 856)
                           .Build();
    ExactBlock block(128 + list.size());
    block.Put(128, list);
    for (size_t offset : {16, 40, 64, 96})
        C().plant(block.at(offset), 0xA5A5A5A5u);
    ASSERT_EQ(Patch(block, 128, Wide(0x555500001000u)), 0);
    size_t const offsets[] = {16, 40, 64, 96};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(C().read(block.at(offsets[i])), gGenCallbacks[slots[i]] & C().mask) << "slot " << slots[i];
    ASSERT_EQ(Patch(block, 128, 0), 0);
    for (size_t offset : offsets)
        EXPECT_EQ(C().read(block.at(offset)), 0u);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_P(CodeRelocationTest, PatchingAgainFollowsTheBaseAndUndoRestoresTheCode) {
    // Sites in page 0 and page 1; the list after them.
    size_t const sites[] = {8, 24, 65536 + 16};
    uint64_t const delivered[] = {0x40, 0x1234, 0xFFF0};
    Bytes const list = List().BlockRelative({{8, 24}, {16}}).Record(200, 3).Build();
    size_t const listAt = 65536 + 64;
    ExactBlock block(listAt + list.size());
    block.Put(listAt, list);
    for (size_t i = 0; i < 3; ++i)
        C().plant(block.at(sites[i]), delivered[i]);
    C().plant(block.at(200), 0);
    Bytes const asDelivered = block.Copy();

    for (uint64_t const wide : {0x555512340000u, 0x7FFF0ABC0008u}) {
        uintptr_t const base = Wide(wide);
        SCOPED_TRACE(base);
        ASSERT_EQ(Patch(block, listAt, base), 0);
        EXPECT_EQ(Big32(block.at(listAt)), static_cast<uint32_t>(base)) << "the record's base word";
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(C().read(block.at(sites[i])), Shifted(delivered[i], base)) << "site " << sites[i];
        EXPECT_EQ(C().read(block.at(200)), gGenCallbacks[3] & C().mask);
    }
    ASSERT_EQ(Patch(block, listAt, 0), 0);
    EXPECT_EQ(Big32(block.at(listAt)), 1u);
    EXPECT_EQ(block.Copy(), asDelivered);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_P(CodeRelocationTest, ALowHalfCarriesIntoTheHighHalf) {
    Bytes const list = List().BlockRelative({{0}}).Build();
    ExactBlock block(16 + list.size());
    block.Put(16, list);
    C().plant(block.at(0), 0x20);
    ASSERT_EQ(Patch(block, 16, Wide(C().carryBase)), 0);
    EXPECT_EQ(C().read(block.at(0)), C().carried);
    ASSERT_EQ(Patch(block, 16, 0), 0);
    EXPECT_EQ(C().read(block.at(0)), 0x20u);
}

TEST_P(CodeRelocationTest, ASelfRelativeWordPointsPastItselfByItsValue) {
    Bytes const list = List().Record(32, List::kSelfRelative).Build();
    ExactBlock block(64 + list.size());
    block.Put(64, list);
    uint8_t* const word = block.at(32);
    uint8_t* const value = word + C().selfSize / 2;
    C().plantWord(value, 0x100);
    ASSERT_EQ(Patch(block, 64, Wide(0x10000)), 0);
    uint64_t const own = reinterpret_cast<uintptr_t>(word);
    EXPECT_EQ(C().readWord(word), (own + C().selfSize / 2 + 0x100) & C().mask);
    EXPECT_EQ(C().readWord(value), 0x100u);
    ASSERT_EQ(Patch(block, 64, 0), 0);
    EXPECT_EQ(C().readWord(word), 0u);
}

TEST_P(CodeRelocationTest, BadKindsAreReportedAndSkipped) {
    for (int32_t const kind : {857, -2, -13, 0x40000000, INT32_MIN}) {
        SCOPED_TRACE(kind);
        m_reports.clear();
        Bytes const list = List().Record(8, kind).Record(16, 7).Build();
        ExactBlock block(32 + list.size());
        block.Put(32, list);
        C().plant(block.at(8), 0x1111);
        C().plant(block.at(16), 0x2222);
        EXPECT_EQ(Patch(block, 32, Wide(0x8000)), 1);
        EXPECT_TRUE(m_reports.contains("PatchZBRTRefs: Bad rtIdx: " + std::to_string(kind)));
        EXPECT_EQ(m_reports.last().level, kDPrintf);
        EXPECT_EQ(C().read(block.at(8)), 0x1111u);
        EXPECT_EQ(C().read(block.at(16)), gGenCallbacks[7] & C().mask) << "the next record is patched";
    }
}

TEST_P(CodeRelocationTest, ASiteOutsideTheBlockWritesNothing) {
    size_t const size = 96;  // the list sits from 48
    size_t const lastSite = size - C().addressSize + 1;
    size_t const lastSelf = size - C().selfSize + 1;
    struct Case {
        char const* what;
        Bytes list;
        size_t outside;
    };
    Case const cases[] = {
        {"a callback site one byte over", List().Record(static_cast<uint32_t>(lastSite), 5).Build(), lastSite},
        {"a self-relative value one byte over",
         List().Record(static_cast<uint32_t>(lastSelf), List::kSelfRelative).Build(), lastSelf},
        {"a site far past", List().Record(0xFFFFFFF0u, 5).Build(), 0xFFFFFFF0u},
        {"one of two block-relative sites",
         List().BlockRelative({{0, static_cast<uint16_t>(lastSite)}}).Build(), lastSite},
        {"a block-relative site in the next page", List().BlockRelative({{0}, {0}}).Build(), 65536},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        m_reports.clear();
        ExactBlock block(size);
        ASSERT_LE(48 + c.list.size(), size);
        block.Put(48, c.list);
        C().plant(block.at(0), 0x40);
        Bytes const before = block.Copy();
        EXPECT_EQ(Patch(block, 48, Wide(0x10000)), 1);
        EXPECT_TRUE(m_reports.contains("PatchZBRTRefs: site outside code block: " + std::to_string(c.outside)));
        EXPECT_EQ(block.Copy(), before);
    }
}

TEST_P(CodeRelocationTest, AListCutShortIsNotReadPastTheBlock) {
    // The list starts at 32 and the block ends where it is cut.
    Bytes const blockRelative = List().BlockRelative({{0, 8, 16}}).Build();
    struct Case {
        char const* what;
        Bytes list;
        size_t keep;    // bytes of the list inside the block
        size_t record;  // the record that runs past
    };
    Case const cases[] = {
        {"the first word cut", List().Record(4, 5).Build(), 2, 32},
        {"the kind cut", List().Record(4, 5).Build(), 6, 32},
        {"no end record", List().Record(4, 5).Build(), 8, 40},
        {"the page count cut", blockRelative, 9, 32},
        {"the offsets cut", blockRelative, 12, 32},
        {"the padding cut", blockRelative, 18, 56},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        m_reports.clear();
        ExactBlock block(32 + c.keep);
        block.Put(32, Bytes(c.list.begin(), c.list.begin() + static_cast<std::ptrdiff_t>(c.keep)));
        EXPECT_EQ(Patch(block, 32, Wide(0x10000)), 1);
        EXPECT_TRUE(
            m_reports.contains("PatchZBRTRefs: relocation list runs past code block at " + std::to_string(c.record)));
    }
    for (size_t const at : {size_t{40}, size_t{41}, size_t{1} << 20}) {
        ExactBlock block(40);
        EXPECT_EQ(Patch(block, at, Wide(0x10000)), 1);
        EXPECT_TRUE(m_reports.contains("PatchZBRTRefs: relocation list outside code block: " + std::to_string(at)));
    }
}

TEST_P(CodeRelocationTest, AnEmptyListPatchesNothing) {
    ExactBlock block(24);
    C().plant(block.at(0), 0x40);
    Bytes const before = block.Copy();
    EXPECT_EQ(Patch(block, 16, Wide(0x10000)), 0);
    EXPECT_EQ(Patch(block, 20, 0), 0) << "a first word of 0 alone ends the list";
    EXPECT_EQ(block.Copy(), before);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_P(CodeRelocationTest, ABaseTheListCannotRecordIsRefused) {
    std::vector<uintptr_t> bases = {1};
    if constexpr (kWidePointers)
        bases.insert(bases.end(), {Wide(0x7F0000000000u), Wide(0x7F0000000001u)});
    for (uintptr_t const base : bases) {
        SCOPED_TRACE(base);
        Bytes const list = List().BlockRelative({{0}}).Build();
        ExactBlock block(16 + list.size());
        block.Put(16, list);
        C().plant(block.at(0), 0x40);
        Bytes const before = block.Copy();
        EXPECT_EQ(Patch(block, 16, base), 1);
        EXPECT_EQ(block.Copy(), before);
        EXPECT_TRUE(m_reports.contains("PatchZBRTRefs: base cannot be recorded: "));
    }
}

INSTANTIATE_TEST_SUITE_P(BothCodecs, CodeRelocationTest, testing::ValuesIn(kCodecs),
                         [](testing::TestParamInfo<Codec> const& info) { return std::string(info.param.name); });

TEST(PatchZBRTRefsTest, TheBuildPatchesWithTheSitesOfItsProfile) {
    EXPECT_EQ(&ProfileRelocationSites(), kPowerPCCodeProfile ? &PowerPCRelocationSites() : &HostRelocationSites());
    Bytes const list = List().BlockRelative({{0}}).Record(16, 12).Build();
    ExactBlock block(32 + list.size());
    ExactBlock same(32 + list.size());
    block.Put(32, list);
    same.Put(32, list);
    uintptr_t const base = reinterpret_cast<uintptr_t>(block.data());
    EXPECT_EQ(PatchZBRTRefs(block.at(32), block.data(), block.size(), base), 0);
    EXPECT_EQ(PatchRelocationList(ProfileRelocationSites(), same.data(), same.size(), 32, base), 0);
    EXPECT_EQ(block.Copy(), same.Copy());
}

TEST(PatchZBRTRefsTest, AListOutsideTheBlockOrNoBlockIsRefused) {
    CapturedReports reports;
    ExactBlock block(64);
    block.Put(0, List().Build());
    EXPECT_EQ(PatchZBRTRefs(block.data(), block.at(16), 48, 0x10000), 1) << "a list before the block";
    EXPECT_EQ(PatchZBRTRefs(block.at(16), block.data(), 16, 0x10000), 1) << "a list just past it";
    EXPECT_EQ(PatchZBRTRefs(block.data(), nullptr, 64, 0x10000), 1);
    EXPECT_EQ(PatchZBRTRefs(block.data(), block.data(), -1, 0x10000), 1);
    EXPECT_EQ(PatchZBRTRefs(block.data(), block.data(), 64, 0x10000), 0);
    EXPECT_EQ(reports.count(), 4u);
}

}  // namespace ZB_FILE_LOCAL
