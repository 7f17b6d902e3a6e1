// The in-memory linker of external-code resources: a 32-bit big-endian
// PowerPC ELF relocatable object is laid out in a data and a text area,
// copied and relocated, and its header, main routine and dispatch table
// found. Every read of the image and every write of a fixup is checked
// against what is really there; any violation makes the image unloadable.
//
// The areas are relocated as if they lay at the addresses given to Link, so
// an image can be linked for a machine other than the one doing the work.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

enum { kElfNotLoadable = 23 };

// The address of a symbol the image leaves undefined, or 0 when there is none.
typedef uint32_t (*ElfSymbolLookup)(char const* name, void* context);

// Bytes of the external-code header in the target's layout: thirteen words.
inline constexpr uint32_t kElfHeaderBytes = 52;

class ElfLinker {
public:
    // A place in the linked image: its bytes here and its address there.
    struct Place {
        uint8_t* bytes = nullptr;
        uint32_t address = 0;
    };

    ElfLinker(uint8_t const* image, uint32_t size, ElfSymbolLookup lookup, void* context, bool allowUndefined);
    ~ElfLinker();
    ElfLinker(ElfLinker const&) = delete;
    ElfLinker& operator=(ElfLinker const&) = delete;

    // Checks the image and lays its sections out: 0, 23, or 2 when a table
    // cannot be allocated. Nothing is allocated before the image's header passed.
    MgErr Prepare();
    // Allocates the two zero-filled areas: 0 or 2.
    MgErr Allocate();
    // Copies the sections and relocates them for areas at the given addresses,
    // then finds the entry points: 0 or 23.
    MgErr Link(uint32_t dataAddress, uint32_t textAddress);

    uint8_t* Data() const { return m_data; }
    uint32_t DataSize() const { return m_dataSize; }
    uint8_t* Text() const { return m_text; }
    uint32_t TextSize() const { return m_textSize; }
    Place Header() const { return m_header; }
    // The dispatch table for a header of version 4 or more, else the main routine.
    Place Entry() const { return m_entry; }
    int32_t Version() const { return m_version; }

    // Hands the areas to the caller, who frees them with DSDisposePtr.
    void ReleaseAreas();

private:
    struct Section;
    struct Symbol;

    bool ReadSection(uint32_t index, Section* out) const;
    bool ReadSymbol(uint32_t index, Symbol* out) const;
    char const* SymbolName(Symbol const& sym) const;
    bool PlaceBlock(uint32_t* areaSize, uint32_t align, uint32_t size, uint32_t* offset) const;
    bool SectionPlace(uint32_t index, Place* out) const;
    bool SymbolPlace(Symbol const& sym, uint32_t bytesNeeded, Place* out) const;
    void CopySections();
    bool RelocateSection(Section const& rela);
    bool Relocate();
    void FindEntryPoints();

    uint8_t const* m_image;
    uint32_t m_size;
    ElfSymbolLookup m_lookup;
    void* m_context;
    bool m_allowUndefined;

    uint16_t m_sectionCount = 0;
    uint32_t m_sectionTable = 0;
    uint32_t m_symtabIndex = 0;
    uint32_t m_symbolCount = 0;
    uint32_t m_symbols = 0;    // offset of the symbol entries in the image
    uint32_t m_strings = 0;    // offset and size of the symbols' string table
    uint32_t m_stringSize = 0;
    // One entry per section and per symbol: the area (0 none, 1 data, 2 text) and the offset in it.
    struct Slot {
        uint32_t area;
        uint32_t offset;
    };
    Slot* m_sectionSlots = nullptr;
    Slot* m_commonSlots = nullptr;
    uint32_t m_dataSize = 0;
    uint32_t m_textSize = 0;
    uint8_t* m_data = nullptr;
    uint8_t* m_text = nullptr;
    uint32_t m_dataAddress = 0;
    uint32_t m_textAddress = 0;
    Place m_header;
    Place m_main;
    Place m_table;
    Place m_entry;
    int32_t m_version = 0;
};

// Applies one fixup at location, whose address in the linked image is address.
// true when applied; a fixup that cannot be applied leaves the location unchanged.
bool ApplyElfFixupAt(uint32_t type, uint8_t* location, uint32_t address, uint32_t symbolValue, int32_t addend);
// Bytes a fixup type writes; 0 for the types not handled.
uint32_t ElfFixupWidth(uint32_t type);

extern "C" {

// The same at the location's own address: 1 when applied, else 0.
int32_t ApplyElfFixup(uint32_t type, void* location, uint32_t symbolValue, int32_t addend);
// 1 when a branch displacement cannot be encoded in a 24-bit branch field.
int32_t BadLow24(int32_t displacement);
char const* ElfFixupName(uint32_t type);

}  // extern "C"
