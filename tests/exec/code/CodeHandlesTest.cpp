// Code blocks in fake handles over code memory: read/write while copied in
// and bound, read/execute otherwise, never both.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RelocationListImage.h"
#include "exec/code/CodeBlock.h"
#include "exec/code/CodeHandles.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/FakeHandleRecord.h"
#include "exec/sched/GenCallbacks.h"
#include "manager/app/ZBCodeABI.h"
#include "platform/PlatformCodeMemory.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

PlatformCodeAccess AccessOf(UHandle h) {
    return PlatformCodeAccessOf(*h);
}

class CodeHandlesTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        m_saved = GetExecVIServices();
        GetExecVIServices().viFlags = [](VirtualInstrument const*) { return uint32_t{0}; };
        m_header.vi = &m_viTag;
        m_header.typeMap = &m_mapTag;
    }
    void TearDown() override {
        for (UHandle h : m_handles)
            DisposeFakeHandle(h);
        GetExecVIServices() = m_saved;
        MemoryTest::TearDown();
    }

    UHandle Keep(UHandle h) {
        m_handles.push_back(h);
        return h;
    }

    ExecVIServices m_saved;
    char m_viTag = 0;
    char m_mapTag = 0;
    DSHeader m_header{};
    DSHeader* m_dataSpace = &m_header;
    std::vector<UHandle> m_handles;
};

TEST_F(CodeHandlesTest, ANewCodeHandleIsAClearedWritableFakeHandle) {
    UHandle h = nullptr;
    ASSERT_EQ(NewCodeHandle(100, &h), mgNoErr);
    Keep(h);
    FakeHandleRecord* const record = FakeHandleOf(h);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->HoldsCode());
    EXPECT_EQ(FakeHandleSize(h), 100);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(*h) % PlatformCodePageSize(), 0u);
    EXPECT_EQ(Bytes(*h, *h + 100), Bytes(100, 0));
    EXPECT_EQ(AccessOf(h), PlatformCodeAccess::kReadWrite);
    // A code block keeps its size and place.
    EXPECT_EQ(SetFakeHandleSize(h, 50), mgArgErr);
    EXPECT_EQ(FakeHandleSize(h), 100);
}

TEST_F(CodeHandlesTest, ACopiedBlockIsLeftExecutable) {
    Bytes const bytes = {1, 2, 3, 4, 5};
    UHandle h = nullptr;
    ASSERT_EQ(NewCodeHandleFromBytes(bytes.data(), 5, &h), mgNoErr);
    Keep(h);
    EXPECT_EQ(Bytes(*h, *h + 5), bytes);
    EXPECT_EQ(AccessOf(h), PlatformCodeAccess::kReadExecute);
    EXPECT_EQ(SetCodeHandleWritable(h, 1), mgNoErr);
    EXPECT_EQ(AccessOf(h), PlatformCodeAccess::kReadWrite);
    EXPECT_EQ(SetCodeHandleWritable(h, 0), mgNoErr);
    EXPECT_EQ(AccessOf(h), PlatformCodeAccess::kReadExecute);
}

TEST_F(CodeHandlesTest, BindingWritesTheBlockAndLeavesItExecutable) {
    CodeBlockImage const image(32, {});
    UHandle h = nullptr;
    ASSERT_EQ(NewCodeHandleFromBytes(image.bytes.data(), static_cast<int32_t>(image.bytes.size()), &h), mgNoErr);
    Keep(h);
    // Bound from either state, it ends read/execute.
    for (int32_t writable : {0, 1}) {
        SCOPED_TRACE(writable);
        ASSERT_EQ(SetCodeHandleWritable(h, writable), mgNoErr);
        ASSERT_EQ(BindCodeBlock(h, &m_dataSpace), mgNoErr);
        EXPECT_EQ(AccessOf(h), PlatformCodeAccess::kReadExecute);
        EXPECT_EQ(CodeBlockImage::Header(*h, kCodeLoadAddressWord), reinterpret_cast<CodeWord>(*h));
        EXPECT_EQ(CodeBlockImage::Header(*h, kCodeVIWord), reinterpret_cast<CodeWord>(&m_viTag));
        auto const* const end = reinterpret_cast<ZBCodeEnd const*>(*h + image.endOffset);
        EXPECT_EQ(end->table, reinterpret_cast<ZBCallbackTable const*>(gGenCallbacks));
        EXPECT_EQ(end->typeMap, &m_mapTag);
        ASSERT_EQ(UnbindCodeBlock(h), mgNoErr);
        EXPECT_EQ(AccessOf(h), PlatformCodeAccess::kReadExecute);
        EXPECT_EQ(CodeBlockImage::Header(*h, kCodeLoadAddressWord), 0u);
    }
}

#if defined(__x86_64__)
TEST_F(CodeHandlesTest, BoundCodeReadsItsCallbackTableRelativeToItself) {
    CodeBlockImage image(16, {});
    // mov rax, [rip + disp32] (the code end's table word); ret
    size_t const code = image.codeOffset;
    auto const disp = static_cast<int32_t>(image.endOffset + kCodeEndTableWord * sizeof(CodeWord) - (code + 7));
    uint8_t const load[] = {0x48, 0x8B, 0x05};
    std::memcpy(image.bytes.data() + code, load, sizeof load);
    std::memcpy(image.bytes.data() + code + 3, &disp, 4);
    image.bytes[code + 7] = 0xC3;
    UHandle h = nullptr;
    ASSERT_EQ(NewCodeHandleFromBytes(image.bytes.data(), static_cast<int32_t>(image.bytes.size()), &h), mgNoErr);
    Keep(h);
    ASSERT_EQ(BindCodeBlock(h, &m_dataSpace), mgNoErr);
    auto const entry = reinterpret_cast<uintptr_t (*)()>(*h + code);
    EXPECT_EQ(entry(), reinterpret_cast<uintptr_t>(gGenCallbacks));
}
#endif

TEST_F(CodeHandlesTest, DisposingUnmapsTheBlock) {
    UHandle h = nullptr;
    ASSERT_EQ(NewCodeHandle(1, &h), mgNoErr);
    void* const block = *h;
    ASSERT_EQ(DisposeFakeHandle(h), mgNoErr);
    EXPECT_EQ(PlatformCodeAccessOf(block), PlatformCodeAccess::kNone);
    EXPECT_EQ(PlatformCodeSize(block), 0u);
}

TEST_F(CodeHandlesTest, RefusesBadArgumentsAndOtherMemory) {
    UHandle h = reinterpret_cast<UHandle>(&m_viTag);
    EXPECT_EQ(NewCodeHandle(-1, &h), mgArgErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(NewCodeHandle(1, nullptr), mgArgErr);
    EXPECT_EQ(NewCodeHandleFromBytes(nullptr, 4, &h), mgArgErr);
    UHandle const plain = Keep(NewFakeHandle(16));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(FakeHandleOf(plain)->HoldsCode());
    EXPECT_EQ(SetCodeHandleWritable(plain, 1), mgArgErr);
    EXPECT_EQ(SetCodeHandleWritable(nullptr, 1), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
