// The processor a code block names, read in the engine's own word format,
// and the refusal of blocks for any other processor.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "RelocationListImage.h"
#include "exec/code/CodeBlockProfile.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

// A block of the original target: 32-bit big-endian words, 'POWE' in word 1
// and "code" in word 5, code behind the header and a code-end record.
Bytes TargetBlock() {
    Bytes block(0x100, 0);
    auto const put = [&block](size_t word, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block[word * 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put(0, 0x40);                        // InitCodePtrs
    put(1, FourCharCode("POWE"));
    put(5, kCodeEntryVerifier);
    put(7, 0xEC);                        // code end
    for (size_t w = 8; w < 0xEC / 4; ++w)
        put(w, 0x7C0802A6);              // mflr r0, over and over
    put(0xEC / 4, FourCharCode("CODE"));
    put(0xEC / 4 + 4, 0xEC);
    return block;
}

Bytes HostBlock(size_t processorWord, CodeWord processor, bool verifier) {
    CodeBlockImage image(32, {});
    if (!verifier)
        image.SetHeader(kCodeVerifierWord, 0);
    image.SetHeader(processorWord, processor);
    return image.bytes;
}

struct Case {
    char const* name;
    Bytes block;
    CodeWord reads;  // what the header names in this build's word format
    bool accepted;
};

TEST(CodeBlockProfile, TheProcessorComesFromTheWordTheVerifierChooses) {
    Bytes const target = TargetBlock();
    bool const targetWords = sizeof(CodeWord) == 4 && std::endian::native == std::endian::big;
    std::vector<Case> const cases = {
        {"this engine's block", HostBlock(kCodeProcessorWord, kZBProcessorCode, true), kZBProcessorCode, true},
        {"without verifier: word 4", HostBlock(kCodeOldProcessorWord, kZBProcessorCode, false), kZBProcessorCode,
         true},
        {"verifier present: word 4 is not read", HostBlock(kCodeOldProcessorWord, kZBProcessorCode, true), 0, false},
        {"another processor", HostBlock(kCodeProcessorWord, FourCharCode("POWE"), true), FourCharCode("POWE"),
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CodeWord processor = 1;
        ASSERT_EQ(CodeBlockProcessor(c.block.data(), static_cast<int32_t>(c.block.size()), &processor), mgNoErr);
        EXPECT_EQ(processor, c.reads);
        int32_t loadError = -1;
        EXPECT_EQ(CheckCodeBlockProcessor(c.block.data(), static_cast<int32_t>(c.block.size()), &loadError),
                  c.accepted ? mgNoErr : kVILoadFailedErr);
        EXPECT_EQ(loadError, c.accepted ? 0 : kLoadErrWrongProcessor);
    }
    // The original target's block: 'POWE' where its words are this build's
    // own, never this engine's processor anywhere; refused either way.
    CodeWord processor = 0;
    ASSERT_EQ(CodeBlockProcessor(target.data(), static_cast<int32_t>(target.size()), &processor), mgNoErr);
    EXPECT_NE(processor, kZBProcessorCode);
    if (targetWords) {
        EXPECT_EQ(processor, FourCharCode("POWE"));
    }
    int32_t loadError = 0;
    EXPECT_EQ(CheckCodeBlockProcessor(target.data(), static_cast<int32_t>(target.size()), &loadError),
              kVILoadFailedErr);
    EXPECT_EQ(loadError, kLoadErrWrongProcessor);
}

TEST(CodeBlockProfile, OnlyTheWholeWordNamesTheProcessor) {
    if constexpr (sizeof(CodeWord) > 4) {
        CodeWord const padded = CodeWord{1} << 32 | kZBProcessorCode;
        Bytes const block = HostBlock(kCodeProcessorWord, padded, true);
        EXPECT_EQ(CheckCodeBlockProcessor(block.data(), static_cast<int32_t>(block.size()), nullptr),
                  kVILoadFailedErr);
    } else {
        GTEST_SKIP() << "a 32-bit word holds nothing but the code";
    }
}

TEST(CodeBlockProfile, BlocksShorterThanTheHeaderNameNoProcessor) {
    Bytes const block = HostBlock(kCodeProcessorWord, kZBProcessorCode, true);
    int32_t const header = static_cast<int32_t>(kCodeHeaderWords * sizeof(CodeWord));
    for (int32_t size : {-1, 0, header - 1}) {
        SCOPED_TRACE(size);
        CodeWord processor = 1;
        EXPECT_EQ(CodeBlockProcessor(block.data(), size, &processor), mgArgErr);
        EXPECT_EQ(processor, 0u);
        int32_t loadError = 0;
        EXPECT_EQ(CheckCodeBlockProcessor(block.data(), size, &loadError), kVILoadFailedErr);
        EXPECT_EQ(loadError, kLoadErrWrongProcessor);
    }
    CodeWord processor = 1;
    EXPECT_EQ(CodeBlockProcessor(nullptr, header, &processor), mgArgErr);
    EXPECT_EQ(CodeBlockProcessor(block.data(), header, &processor), mgNoErr);
    EXPECT_EQ(processor, kZBProcessorCode);
}

}  // namespace ZB_FILE_LOCAL
