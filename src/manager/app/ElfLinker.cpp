#include "manager/app/ElfLinker.h"

#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "manager/ElfLinker";

// ELF constants.
constexpr uint32_t kElfHeaderSize = 52;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kSymbolSize = 16;
constexpr uint32_t kRelaSize = 12;
constexpr uint16_t kMachinePowerPC = 20;
constexpr uint32_t kTypeSymtab = 2;
constexpr uint32_t kTypeRela = 4;
constexpr uint32_t kTypeNoBits = 8;
constexpr uint32_t kFlagWrite = 1;
constexpr uint32_t kFlagAlloc = 2;
constexpr uint16_t kIndexUndefined = 0;
constexpr uint16_t kIndexAbsolute = 0xFFF1;
constexpr uint16_t kIndexCommon = 0xFFF2;

// An area larger than this is not a code resource.
constexpr uint64_t kMaxAreaSize = 64u << 20;

enum : uint32_t { kNoArea = 0, kDataArea = 1, kTextArea = 2 };

// The word of the external-code header that holds its version.
constexpr uint32_t kHeaderVersionOffset = 12;

char const* const kFixupNames[] = {
    "R_PPC_NONE",          "R_PPC_ADDR32",         "R_PPC_ADDR24",        "R_PPC_ADDR16",
    "R_PPC_ADDR16_LO",     "R_PPC_ADDR16_HI",      "R_PPC_ADDR16_HA",     "R_PPC_ADDR14",
    "R_PPC_ADDR14_BRTAKEN", "R_PPC_ADDR14_BRNTAKEN", "R_PPC_REL24",        "R_PPC_REL14",
    "R_PPC_REL14_BRTAKEN", "R_PPC_REL14_BRNTAKEN", "R_PPC_GOT16",         "R_PPC_GOT16_LO",
    "R_PPC_GOT16_HI",      "R_PPC_GOT16_HA",       "R_PPC_PLTREL24",      "R_PPC_COPY",
    "R_PPC_GLOB_DAT",      "R_PPC_JMP_SLOT",       "R_PPC_RELATIVE",      "R_PPC_LOCAL24PC",
    "R_PPC_UADDR32",       "R_PPC_UADDR16",        "R_PPC_REL32",         "R_PPC_PLT32",
    "R_PPC_PLTREL32",      "R_PPC_PLT16_LO",       "R_PPC_PLT16_HI",      "R_PPC_PLT16_HA",
    "R_PPC_SDAREL16",      "R_PPC_SECTOFF",        "R_PPC_SECTOFF_LO",    "R_PPC_SECTOFF_HI",
    "R_PPC_SECTOFF_HA",
};

enum : uint32_t {
    kAddr32 = 1,
    kAddr16Lo = 4,
    kAddr16Hi = 5,
    kAddr16Ha = 6,
    kRel24 = 10,
    kLocal24PC = 23,
    kUAddr32 = 24,
    kRel32 = 26
};

DebugStream Report(int line) {
    return DebugStream(kModule, line, _rcsid_, kDPrintf);
}

uint32_t Get32(uint8_t const* p) {
    return static_cast<uint32_t>(GetALong(p));
}

uint16_t Get16(uint8_t const* p) {
    return static_cast<uint16_t>(GetAWord(p));
}

bool InRange(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

DbgFmtNum Hex(uint32_t v) {
    return DbgFmtNum(static_cast<unsigned>(v), "%x");
}

}  // namespace

struct ElfLinker::Section {
    uint32_t type;
    uint32_t flags;
    uint32_t offset;
    uint32_t size;
    uint32_t link;
    uint32_t info;
    uint32_t align;
    uint32_t entrySize;
};

struct ElfLinker::Symbol {
    uint32_t name;
    uint32_t value;
    uint32_t size;
    uint16_t section;
};

ElfLinker::ElfLinker(uint8_t const* image, uint32_t size, ElfSymbolLookup lookup, void* context,
                     bool allowUndefined)
    : m_image(image), m_size(image ? size : 0), m_lookup(lookup), m_context(context),
      m_allowUndefined(allowUndefined) {}

ElfLinker::~ElfLinker() {
    DSDisposePtr(reinterpret_cast<UPtr>(m_sectionSlots));
    DSDisposePtr(reinterpret_cast<UPtr>(m_commonSlots));
    DSDisposePtr(m_data);
    DSDisposePtr(m_text);
}

void ElfLinker::ReleaseAreas() {
    m_data = nullptr;
    m_text = nullptr;
}

bool ElfLinker::ReadSection(uint32_t index, Section* out) const {
    if (index >= m_sectionCount)
        return false;
    uint8_t const* p = m_image + m_sectionTable + index * kSectionHeaderSize;
    *out = Section{Get32(p + 4),  Get32(p + 8),  Get32(p + 16), Get32(p + 20),
                   Get32(p + 24), Get32(p + 28), Get32(p + 32), Get32(p + 36)};
    return true;
}

bool ElfLinker::ReadSymbol(uint32_t index, Symbol* out) const {
    if (index >= m_symbolCount)
        return false;
    uint8_t const* p = m_image + m_symbols + index * kSymbolSize;
    *out = Symbol{Get32(p), Get32(p + 4), Get32(p + 8), Get16(p + 14)};
    return true;
}

// The name when it ends inside the string table, else null.
char const* ElfLinker::SymbolName(Symbol const& sym) const {
    if (sym.name >= m_stringSize)
        return nullptr;
    auto const* start = reinterpret_cast<char const*>(m_image + m_strings + sym.name);
    return std::memchr(start, 0, m_stringSize - sym.name) ? start : nullptr;
}

// Rounds the area up to the alignment and reserves size bytes there.
bool ElfLinker::PlaceBlock(uint32_t* areaSize, uint32_t align, uint32_t size, uint32_t* offset) const {
    uint64_t at = *areaSize;
    if (align > 1)
        at = (at + align - 1) / align * align;
    if (at + size > kMaxAreaSize) {
        Report(__LINE__) << "PrepElfResource: area too large";
        return false;
    }
    *offset = static_cast<uint32_t>(at);
    *areaSize = static_cast<uint32_t>(at + size);
    return true;
}

MgErr ElfLinker::Prepare() {
    uint8_t const* h = m_image;
    if (m_size < kElfHeaderSize || std::memcmp(h, "\x7F" "ELF", 4) != 0 || h[4] != 1 || h[5] != 2 || h[6] != 1 ||
        Get16(h + 16) != 1 || Get16(h + 18) != kMachinePowerPC || Get32(h + 20) != 1 || Get32(h + 32) == 0)
        return kElfNotLoadable;
    uint32_t flags = Get32(h + 36);
    Report(__LINE__) << "PrepElfResource: e_flags = 0x" << Hex(flags);
    m_sectionTable = Get32(h + 32);
    m_sectionCount = Get16(h + 48);
    if ((flags != 0 && flags != 0x8000) || Get16(h + 46) != kSectionHeaderSize || m_sectionCount == 0 ||
        !InRange(m_sectionTable, uint64_t{m_sectionCount} * kSectionHeaderSize, m_size))
        return kElfNotLoadable;
    Report(__LINE__) << "PrepElfResource: header is OK";

    m_sectionSlots = reinterpret_cast<Slot*>(DSNewPClr(m_sectionCount * static_cast<uint32_t>(sizeof(Slot))));
    if (!m_sectionSlots)
        return mFullErr;
    Report(__LINE__) << "PrepElfResource: " << static_cast<unsigned>(m_sectionCount) << " sections";

    Section s{};
    for (m_symtabIndex = 0; ReadSection(m_symtabIndex, &s) && s.type != kTypeSymtab; ++m_symtabIndex) {
    }
    Section strings{};
    if (m_symtabIndex >= m_sectionCount || s.entrySize != kSymbolSize || !InRange(s.offset, s.size, m_size) ||
        !ReadSection(s.link, &strings) || !InRange(strings.offset, strings.size, m_size))
        return kElfNotLoadable;
    m_symbols = s.offset;
    m_symbolCount = s.size / kSymbolSize;
    m_strings = strings.offset;
    m_stringSize = strings.size;

    m_commonSlots = reinterpret_cast<Slot*>(DSNewPClr(m_symbolCount * static_cast<uint32_t>(sizeof(Slot))));
    if (!m_commonSlots && m_symbolCount > 0)
        return mFullErr;

    for (uint32_t i = 0; ReadSection(i, &s); ++i) {
        if (!(s.flags & kFlagAlloc))
            continue;
        if (s.type != kTypeNoBits && !InRange(s.offset, s.size, m_size))
            return kElfNotLoadable;
        Slot& slot = m_sectionSlots[i];
        slot.area = (s.flags & kFlagWrite) ? kDataArea : kTextArea;
        if (!PlaceBlock(slot.area == kDataArea ? &m_dataSize : &m_textSize, s.align, s.size, &slot.offset))
            return kElfNotLoadable;
    }
    Symbol sym{};
    for (uint32_t i = 1; ReadSymbol(i, &sym); ++i) {
        if (sym.section != kIndexCommon)
            continue;
        m_commonSlots[i].area = kDataArea;
        if (!PlaceBlock(&m_dataSize, sym.value, sym.size, &m_commonSlots[i].offset))
            return kElfNotLoadable;
    }
    return mgNoErr;
}

MgErr ElfLinker::Allocate() {
    m_data = DSNewPClr(m_dataSize);
    m_text = m_data ? DSNewPClr(m_textSize) : nullptr;
    if (!m_text) {
        DSDisposePtr(m_data);
        m_data = nullptr;
        return mFullErr;
    }
    Report(__LINE__) << "PrepElfResource: dataBase = " << DbgFmtPtr(m_data) << ", size = 0x" << Hex(m_dataSize)
                     << " (" << static_cast<unsigned>(m_dataSize) << ")";
    Report(__LINE__) << "PrepElfResource: textBase = " << DbgFmtPtr(m_text) << ", size = 0x" << Hex(m_textSize)
                     << " (" << static_cast<unsigned>(m_textSize) << ")";
    return mgNoErr;
}

bool ElfLinker::SectionPlace(uint32_t index, Place* out) const {
    if (index >= m_sectionCount || m_sectionSlots[index].area == kNoArea)
        return false;
    Slot const& slot = m_sectionSlots[index];
    bool data = slot.area == kDataArea;
    *out = Place{(data ? m_data : m_text) + slot.offset, (data ? m_dataAddress : m_textAddress) + slot.offset};
    return true;
}

// Where a defined symbol lies, when bytesNeeded bytes from it are inside its section.
bool ElfLinker::SymbolPlace(Symbol const& sym, uint32_t bytesNeeded, Place* out) const {
    Section s{};
    Place section;
    if (!SectionPlace(sym.section, &section) || !ReadSection(sym.section, &s) ||
        !InRange(sym.value, bytesNeeded, s.size))
        return false;
    *out = Place{section.bytes + sym.value, section.address + sym.value};
    return true;
}

void ElfLinker::CopySections() {
    Section s{};
    for (uint32_t i = 0; ReadSection(i, &s); ++i) {
        Place place;
        if (s.type != kTypeNoBits && SectionPlace(i, &place) && s.size > 0)
            std::memcpy(place.bytes, m_image + s.offset, s.size);
    }
}

bool ElfLinker::RelocateSection(Section const& rela) {
    Section target{};
    Place base;
    // Relocations of sections that are not loaded (debug information) have nothing to patch.
    if (!ReadSection(rela.info, &target) || !SectionPlace(rela.info, &base))
        return true;
    if (rela.link != m_symtabIndex || rela.entrySize != kRelaSize || !InRange(rela.offset, rela.size, m_size)) {
        Report(__LINE__) << "PrepElfResource: bad relocation section";
        return false;
    }
    bool ok = true;
    uint64_t end = uint64_t{rela.offset} + rela.size;
    for (uint64_t at = rela.offset; at + kRelaSize <= end; at += kRelaSize) {
        uint32_t offset = Get32(m_image + at);
        uint32_t info = Get32(m_image + at + 4);
        auto addend = static_cast<int32_t>(Get32(m_image + at + 8));
        uint32_t type = info & 0xFF;
        Symbol sym{};
        if (!ReadSymbol(info >> 8, &sym)) {
            Report(__LINE__) << "PrepElfResource: bad symbol index " << (info >> 8);
            ok = false;
            continue;
        }
        uint32_t value = 0;
        if (info >> 8 == 0) {
        } else if (sym.section == kIndexAbsolute) {
            value = sym.value;
        } else if (sym.section == kIndexCommon) {
            Slot const& c = m_commonSlots[info >> 8];
            value = m_dataAddress + c.offset;
        } else if (sym.section == kIndexUndefined) {
            char const* name = SymbolName(sym);
            value = name && m_lookup ? m_lookup(name, m_context) : 0;
            if (value) {
                Report(__LINE__) << "PrepElfResource: found system symbol \"" << (name ? name : "") << "\" at 0x"
                                 << Hex(value);
            } else {
                Report(__LINE__) << "PrepElfResource: undefined symbol " << (name ? name : "")
                                 << (m_allowUndefined ? " (ignored)" : "");
                ok = ok && m_allowUndefined;
                continue;
            }
        } else {
            Place place;
            if (!SymbolPlace(sym, 0, &place)) {
                Report(__LINE__) << "PrepElfResource: bad section index " << sym.section;
                ok = false;
                continue;
            }
            value = place.address;
        }
        uint32_t width = ElfFixupWidth(type);
        if (!InRange(offset, width ? width : 1, target.size)) {
            Report(__LINE__) << "PrepElfResource: relocation outside its section at 0x" << Hex(offset);
            ok = false;
            continue;
        }
        if (!ApplyElfFixupAt(type, base.bytes + offset, base.address + offset, value, addend)) {
            Report(__LINE__) << "PrepElfResource: fixup failed: type " << type << ", location "
                             << DbgFmtPtr(base.bytes + offset);
            ok = false;
        }
    }
    return ok;
}

bool ElfLinker::Relocate() {
    bool ok = true;
    Section s{};
    for (uint32_t i = 0; ReadSection(i, &s); ++i)
        if (s.type == kTypeRela && !RelocateSection(s))
            ok = false;
    return ok;
}

void ElfLinker::FindEntryPoints() {
    struct Wanted {
        char const* name;
        uint32_t bytes;
        Place* place;
    };
    Wanted const wanted[] = {{"ZBSBHead", kElfHeaderBytes, &m_header},
                             {"ZBSBMain", 0, &m_main},
                             {"gZBExtCodeDispatchTable", 0, &m_table}};
    Symbol sym{};
    for (uint32_t i = 1; ReadSymbol(i, &sym); ++i) {
        char const* name = SymbolName(sym);
        if (!name)
            continue;
        for (Wanted const& w : wanted)
            if (std::strcmp(name, w.name) == 0 && !w.place->bytes)
                SymbolPlace(sym, w.bytes, w.place);
    }
    Report(__LINE__) << "PrepElfResource: ZBSBHead 0x" << Hex(m_header.address) << ", ZBSBMain 0x"
                     << Hex(m_main.address) << ", gZBExtCodeDispatchTable 0x" << Hex(m_table.address);
}

MgErr ElfLinker::Link(uint32_t dataAddress, uint32_t textAddress) {
    if (!m_data || !m_text)
        return kElfNotLoadable;
    m_dataAddress = dataAddress;
    m_textAddress = textAddress;
    CopySections();
    bool ok = Relocate();
    FindEntryPoints();
    DSDisposePtr(reinterpret_cast<UPtr>(m_sectionSlots));
    DSDisposePtr(reinterpret_cast<UPtr>(m_commonSlots));
    m_sectionSlots = nullptr;
    m_commonSlots = nullptr;
    if (!ok || !m_header.bytes)
        return kElfNotLoadable;
    m_version = static_cast<int32_t>(Get32(m_header.bytes + kHeaderVersionOffset));
    m_entry = m_version >= 4 ? m_table : m_main;
    if (!m_entry.bytes) {
        Report(__LINE__) << "PrepElfResource: missing ZBSBMain or dispatch table";
        return kElfNotLoadable;
    }
    return mgNoErr;
}

uint32_t ElfFixupWidth(uint32_t type) {
    switch (type) {
    case kAddr32:
    case kUAddr32:
    case kRel24:
    case kLocal24PC:
    case kRel32:
        return 4;
    case kAddr16Lo:
    case kAddr16Hi:
    case kAddr16Ha:
        return 2;
    default:
        return 0;
    }
}

bool ApplyElfFixupAt(uint32_t type, uint8_t* location, uint32_t address, uint32_t symbolValue, int32_t addend) {
    uint32_t v = symbolValue + static_cast<uint32_t>(addend);
    switch (type) {
    case kAddr32:
    case kUAddr32:
        SetALong(location, static_cast<int32_t>(v));
        return true;
    case kAddr16Lo:
        SetAWord(location, static_cast<int32_t>(v & 0xFFFF));
        return true;
    case kAddr16Hi:
        SetAWord(location, static_cast<int32_t>(v >> 16));
        return true;
    case kAddr16Ha:
        SetAWord(location, static_cast<int32_t>(((v >> 16) + ((v >> 15) & 1)) & 0xFFFF));
        return true;
    case kRel24:
    case kLocal24PC: {
        uint32_t d = v - address;
        if (BadLow24(static_cast<int32_t>(d)))
            return false;
        SetALong(location, static_cast<int32_t>(Get32(location) | (d & 0x03FFFFFC)));
        return true;
    }
    case kRel32:
        SetALong(location, static_cast<int32_t>(v - address));
        return true;
    default:
        Report(__LINE__) << "Unhandled fixup type " << type << " \"" << ElfFixupName(type) << "\", loc "
                         << DbgFmtPtr(location) << ", sym 0x" << Hex(symbolValue) << ", addend 0x"
                         << Hex(static_cast<uint32_t>(addend));
        return false;
    }
}

extern "C" {

int32_t ApplyElfFixup(uint32_t type, void* location, uint32_t symbolValue, int32_t addend) {
    auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(location));
    return ApplyElfFixupAt(type, static_cast<uint8_t*>(location), address, symbolValue, addend) ? 1 : 0;
}

int32_t BadLow24(int32_t displacement) {
    auto d = static_cast<uint32_t>(displacement);
    if (d & 3) {
        Report(__LINE__) << "BadLow24: lower 2 bits not 0";
        return 1;
    }
    if (d >= (1u << 25) && (d >> 25) != 0x7F) {
        Report(__LINE__) << "BadLow24: upper 7 bits not all same";
        return 1;
    }
    return 0;
}

char const* ElfFixupName(uint32_t type) {
    return type < sizeof kFixupNames / sizeof kFixupNames[0] ? kFixupNames[type] : "invalid type";
}

}  // extern "C"
