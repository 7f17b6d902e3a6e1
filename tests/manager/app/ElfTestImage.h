// Builds 32-bit big-endian PowerPC ELF relocatable objects for the linker
// tests: section 0 is null, the added sections follow in order, then the
// symbol table, its string table and one relocation section per patched
// section.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Relocation types of the PowerPC ELF ABI.
enum : uint32_t {
    R_PPC_ADDR32 = 1,
    R_PPC_ADDR24 = 2,
    R_PPC_ADDR16_LO = 4,
    R_PPC_ADDR16_HI = 5,
    R_PPC_ADDR16_HA = 6,
    R_PPC_REL24 = 10,
    R_PPC_GOT16 = 14,
    R_PPC_LOCAL24PC = 23,
    R_PPC_UADDR32 = 24,
    R_PPC_REL32 = 26
};

class ElfTestImage {
public:
    enum : uint32_t {
        kProgBits = 1,
        kNoBits = 8,
        kAlloc = 2,
        kWrite = 1,
        kExec = 4,
        kAbs = 0xFFF1,
        kCommon = 0xFFF2
    };

    // Returns the section's index.
    uint32_t AddSection(uint32_t type, uint32_t flags, uint32_t align, std::vector<uint8_t> bytes,
                        uint32_t noBitsSize = 0) {
        m_sections.push_back({type, flags, align, std::move(bytes), noBitsSize, {}});
        return static_cast<uint32_t>(m_sections.size());
    }

    uint32_t AddText(std::vector<uint8_t> bytes, uint32_t align = 4) {
        return AddSection(kProgBits, kAlloc | kExec, align, std::move(bytes));
    }

    uint32_t AddData(std::vector<uint8_t> bytes, uint32_t align = 4) {
        return AddSection(kProgBits, kAlloc | kWrite, align, std::move(bytes));
    }

    // Returns the symbol's index (0 is the null symbol).
    uint32_t AddSymbol(std::string const& name, uint32_t value, uint32_t size, uint16_t section) {
        m_symbols.push_back({name, value, size, section});
        return static_cast<uint32_t>(m_symbols.size());
    }

    void AddRela(uint32_t section, uint32_t offset, uint32_t symbol, uint32_t type, int32_t addend) {
        m_sections[section - 1].relas.push_back({offset, (symbol << 8) | type, addend});
    }

    // A header of the given version followed by a main routine and a dispatch table, both in the data section.
    static std::vector<uint8_t> HeaderBytes(int32_t version) {
        std::vector<uint8_t> bytes(52, 0);
        Put32(bytes, 8, 0x44525652);
        Put32(bytes, 12, static_cast<uint32_t>(version));
        return bytes;
    }

    uint32_t SymtabIndex() const { return static_cast<uint32_t>(m_sections.size()) + 1; }

    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> out(52, 0);
        struct Header {
            uint32_t type, flags, offset, size, link, info, align, entsize;
        };
        std::vector<Header> headers(1, Header{});
        for (Section const& s : m_sections) {
            Align(out, std::clamp<uint32_t>(s.align, 1, 16));
            uint32_t offset = static_cast<uint32_t>(out.size());
            if (s.type != kNoBits)
                out.insert(out.end(), s.bytes.begin(), s.bytes.end());
            uint32_t size = s.type == kNoBits ? s.noBitsSize : static_cast<uint32_t>(s.bytes.size());
            headers.push_back({s.type, s.flags, offset, size, 0, 0, s.align, 0});
        }
        std::string strings(1, '\0');
        std::vector<uint8_t> symtab(16, 0);
        for (Symbol const& sym : m_symbols) {
            std::vector<uint8_t> e(16, 0);
            Put32(e, 0, static_cast<uint32_t>(strings.size()));
            strings += sym.name;
            strings += '\0';
            Put32(e, 4, sym.value);
            Put32(e, 8, sym.size);
            e[12] = 0x10;  // global
            e[14] = static_cast<uint8_t>(sym.section >> 8);
            e[15] = static_cast<uint8_t>(sym.section);
            symtab.insert(symtab.end(), e.begin(), e.end());
        }
        uint32_t symtabIndex = SymtabIndex();
        Align(out, 4);
        headers.push_back({2, 0, static_cast<uint32_t>(out.size()), static_cast<uint32_t>(symtab.size()),
                           symtabIndex + 1, 0, 4, 16});
        out.insert(out.end(), symtab.begin(), symtab.end());
        headers.push_back({3, 0, static_cast<uint32_t>(out.size()), static_cast<uint32_t>(strings.size()), 0, 0, 1, 0});
        out.insert(out.end(), strings.begin(), strings.end());
        for (std::size_t i = 0; i < m_sections.size(); ++i) {
            if (m_sections[i].relas.empty())
                continue;
            Align(out, 4);
            uint32_t offset = static_cast<uint32_t>(out.size());
            for (Rela const& r : m_sections[i].relas) {
                std::vector<uint8_t> e(12, 0);
                Put32(e, 0, r.offset);
                Put32(e, 4, r.info);
                Put32(e, 8, static_cast<uint32_t>(r.addend));
                out.insert(out.end(), e.begin(), e.end());
            }
            headers.push_back({4, 0, offset, static_cast<uint32_t>(m_sections[i].relas.size() * 12), symtabIndex,
                               static_cast<uint32_t>(i + 1), 4, 12});
        }
        Align(out, 4);
        uint32_t shoff = static_cast<uint32_t>(out.size());
        for (Header const& h : headers) {
            std::vector<uint8_t> e(40, 0);
            for (uint32_t k = 0; k < 8; ++k) {
                uint32_t const fields[] = {0, h.type, h.flags, 0, h.offset, h.size, h.link, h.info};
                Put32(e, k * 4, fields[k]);
            }
            Put32(e, 32, h.align);
            Put32(e, 36, h.entsize);
            out.insert(out.end(), e.begin(), e.end());
        }
        uint8_t const ident[] = {0x7F, 'E', 'L', 'F', 1, 2, 1};
        std::copy(std::begin(ident), std::end(ident), out.begin());
        Put16(out, 16, 1);   // relocatable
        Put16(out, 18, 20);  // PowerPC
        Put32(out, 20, 1);
        Put32(out, 32, shoff);
        Put32(out, 36, 0x8000);
        Put16(out, 40, 52);
        Put16(out, 46, 40);
        Put16(out, 48, static_cast<uint16_t>(headers.size()));
        return out;
    }

    static void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }

    static void Put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v >> 8);
        b[at + 1] = static_cast<uint8_t>(v);
    }

    static uint32_t Get32(uint8_t const* p) {
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }

private:
    struct Rela {
        uint32_t offset;
        uint32_t info;
        int32_t addend;
    };
    struct Section {
        uint32_t type, flags, align;
        std::vector<uint8_t> bytes;
        uint32_t noBitsSize;
        std::vector<Rela> relas;
    };
    struct Symbol {
        std::string name;
        uint32_t value, size;
        uint16_t section;
    };

    static void Align(std::vector<uint8_t>& b, uint32_t align) {
        while (b.size() % align)
            b.push_back(0);
    }

    std::vector<Section> m_sections;
    std::vector<Symbol> m_symbols;
};
