// Builds relocation lists and code blocks byte by byte, as the code
// generator lays them down: list words big-endian on every profile, the
// block's header and code-end words native and pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "exec/code/CodeBlock.h"

class RelocationListImage {
public:
    static constexpr int32_t kBlockRelative = -1;
    static constexpr int32_t kSelfRelative = -12;

    // A record of 8 bytes: a callback slot, a self-relative word or any kind.
    RelocationListImage& Record(uint32_t first, int32_t kind) {
        Word(first);
        Word(static_cast<uint32_t>(kind));
        return *this;
    }
    // Block-relative sites: the offsets in each 64-KB page, in page order.
    RelocationListImage& BlockRelative(std::vector<std::vector<uint16_t>> const& pages, uint32_t base = 1) {
        Record(base, kBlockRelative);
        size_t const table = m_bytes.size();
        Half(static_cast<uint16_t>(pages.size()));
        for (auto const& page : pages) {
            Half(static_cast<uint16_t>(page.size()));
            for (uint16_t offset : page)
                Half(offset);
        }
        while ((m_bytes.size() - table) % 8)
            m_bytes.push_back(0);
        return *this;
    }
    // The list so far without its end.
    std::vector<uint8_t> const& Records() const { return m_bytes; }
    // The list with its end record.
    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> out = m_bytes;
        out.insert(out.end(), 8, 0);
        return out;
    }

private:
    void Word(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
    void Half(uint16_t v) {
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
        m_bytes.push_back(static_cast<uint8_t>(v));
    }

    std::vector<uint8_t> m_bytes;
};

// A code block of this build's profile: the header, code bytes, the list
// and the code-end record, each at a multiple of 8 bytes.
struct CodeBlockImage {
    static constexpr size_t kWord = sizeof(CodeWord);

    std::vector<uint8_t> bytes;
    size_t codeOffset = 0;
    size_t listOffset = 0;
    size_t endOffset = 0;

    CodeBlockImage(size_t codeBytes, std::vector<uint8_t> const& list) {
        codeOffset = kCodeHeaderWords * kWord;
        listOffset = codeOffset + (codeBytes + 7) / 8 * 8;
        endOffset = listOffset + (list.size() + 7) / 8 * 8;
        bytes.assign(endOffset + kCodeEndWords * kWord, 0);
        if (!list.empty())
            std::memcpy(bytes.data() + listOffset, list.data(), list.size());
        SetHeader(kCodeVerifierWord, kCodeEntryVerifier);
        SetHeader(kCodeRelocationWord, list.empty() ? 0 : listOffset);
        SetHeader(kCodeEndWord, endOffset);
        SetEnd(kCodeEndVerifierWord, kCodeEndVerifier);
        SetEnd(kCodeEndOffsetWord, endOffset);
    }

    void SetHeader(size_t word, CodeWord v) { Store(word * kWord, v); }
    void SetEnd(size_t word, CodeWord v) { Store(endOffset + word * kWord, v); }
    void Store(size_t at, CodeWord v) { std::memcpy(bytes.data() + at, &v, kWord); }

    static CodeWord Load(uint8_t const* block, size_t at) {
        CodeWord v;
        std::memcpy(&v, block + at, kWord);
        return v;
    }
    static CodeWord Header(uint8_t const* block, size_t word) { return Load(block, word * kWord); }
};
