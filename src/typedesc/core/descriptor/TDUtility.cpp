/*
 * Hashes strings, rounds offsets, converts Booleans between packed words and bytes or between two
 * descriptor styles, and hands out default descriptors by type code. Work that depends on the kind
 * of descriptor goes to functions in the entry found by FindTDKind. Built-in descriptors and
 * variant types come from functions fetched through GetTDServices at call time, which may be null
 * and are tested first.
 */
#include "typedesc/core/descriptor/TDUtility.h"

#include <cstdio>

#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDKindTable.h"
#include "typedesc/core/descriptor/TDServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDUtility";
constexpr uint16_t kFirstBit = 0x8000;
constexpr int32_t kPackBooleans = 0x20;
constexpr int32_t kUnpackBooleans = 0x21;
constexpr uint8_t kBooleanCode = 0x21;
constexpr uint32_t kBoolU16Flag = kTDKindFlag16;
constexpr MgErr kNoVariantService = 53;

// The rotation makes the order of bytes count: "ab" gives rotl(97, 1) = 194, then rotl(292, 2) =
// 1168, while "ba" gives 1172.
uint32_t HashBytes(unsigned char const* s, uint32_t n) {
    uint32_t h = 0;
    for (uint32_t i = 0; i < n && s[i]; ++i)
        h = TDUtilityRotateLeft(h + s[i], i + 1);
    return h;
}

// "0x" texts of the reports.
struct HexText {
    explicit HexText(int32_t v) { std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(v)); }
    // Eight hex digits and the terminator fit. The text lives inside the object, so a temporary
    // lasts until the end of the report statement that uses it.
    char text[12];
};

// The built-in type number of a code (bit 0x10 already cleared); -1 for none.
int32_t BuiltInEntryOf(int32_t code) {
    TDKindClass const* const kind = FindTDKind(code);
    // The lookup takes the whole code, but the kind's function receives only its low byte.
    return kind && kind->builtInEntry ? kind->builtInEntry(static_cast<uint8_t>(code)) : -1;
}

}  // namespace

uint32_t HashCString(char const* s) {
    return s ? HashBytes(reinterpret_cast<unsigned char const*>(s), UINT32_MAX) : 0;
}

uint32_t HashPString(unsigned char const* p) {
    return p ? HashBytes(p + 1, p[0]) : 0;
}

int32_t AlignOffset(int32_t a, int32_t offset, int32_t max) {
    if (a > max)
        a = max;
    else if (a <= 0)
        a = 1;
    // With a = 8, offset = 13 and max = 4, a becomes 4 and the result is 16. The sum is formed in
    // 64 bits, so an offset near the 32-bit limit does not overflow before the division.
    return static_cast<int32_t>((static_cast<int64_t>(offset) + a - 1) / a * a);
}

MgErr ConvertBoolArrayElts(uint16_t* words, uint8_t* bytes, uint32_t n, int32_t rowLength, int32_t typeCode) {
    // Tested before the type code, so an empty array succeeds with any code.
    if (n == 0 || n >= 0x80000000u)
        return mgNoErr;
    if (typeCode != kPackBooleans && typeCode != kUnpackBooleans) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "ConvertBoolArrayElts bad type=0x" << HexText(typeCode).text;
        return mgArgErr;
    }
    uint16_t* word = words;
    uint16_t mask = kFirstBit;
    int32_t row = rowLength;
    for (uint32_t i = 0; i < n; ++i) {
        if (typeCode == kPackBooleans)
            *word = bytes[i] ? *word | mask : *word & static_cast<uint16_t>(~mask);
        else
            bytes[i] = (*word & mask) ? 1 : 0;
        --row;
        // The row end is tested before the word end, so a row of 16 that finishes on the lowest
        // bit advances one word, not two. A rowLength below 1 gives each element a word of its
        // own.
        if (row < 1) {
            // Clears the unused bits after a finished row: a row of 3 ends at mask 0x2000, and the
            // low 13 bits become 0. If n ends inside a row, the remaining bits keep their old
            // content.
            if (typeCode == kPackBooleans)
                *word &= static_cast<uint16_t>(~(mask - 1u));
            ++word;
            row = rowLength;
            mask = kFirstBit;
        } else if (mask == 1) {
            ++word;
            mask = kFirstBit;
        } else {
            mask >>= 1;
        }
    }
    return mgNoErr;
}

int32_t ConvertBooleanTDs(TDImpPtr& td, int32_t target) {
    if (!td)
        return 0;
    // A checked-in descriptor is read-only, so it is reported and left as it is.
    if (td->IsCheckedIn()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "What are you doing?  This TDImpPtr is readonly!";
        return 0;
    }
    // A Boolean in 16-bit style is still a Boolean: it keeps its other flags.
    if (td->IsBool()) {
        uint32_t const flags = td->GetFlags();
        uint32_t const styled = target ? flags | kBoolU16Flag : flags & ~kBoolU16Flag;
        if (styled == flags)
            return 0;
        td->ReplaceFlags(styled);
        return 1;
    }
    if (td->IsBoolU16()) {
        if (target)
            return 0;
        // This form is replaced by a new descriptor rather than edited, which is why td is a
        // reference. Only the name is carried over.
        TDImpPtr plain = NewTDForSavedCode(kBooleanCode);
        if (!plain)
            return 0;
        plain->SetNameImpPtr(td->GetNameImpPtr());
        td = plain;
        return 1;
    }
    TDKindClass const* const kind = FindTDKind(td->GetTypeCode());
    return kind && kind->convertBooleanParts ? kind->convertBooleanParts(*td, target) : 0;
}

TDR GetDefaultTDForTypeCode(int32_t typeCode) {
    int32_t code = typeCode;
    int32_t const low = code & 0xFF;
    // Low bytes 1 to 30 lose bit 0x10, so 0x15 becomes 0x05; a low byte such as 0x30 keeps it.
    if (low >= 1 && low <= 30)
        code &= ~0x10;
    int32_t const entry = BuiltInEntryOf(code);
    auto const builtIn = GetTDServices().builtInTD;
    if (entry < 0 || !builtIn) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "MakeDefault for type 0x" << HexText(code).text << " not supported yet";
        return gNullTD;
    }
    return builtIn(entry);
}

void MakeDefaultTD(TDW* out, int32_t typeCode) {
    if (!out)
        return;
    TDR const td = GetDefaultTDForTypeCode(typeCode);
    *out = td.IsEmpty() ? TDW() : TDW(td);
}

TDR* TDRFromTDImp(TDR* out, TDImp* td) {
    if (out)
        *out = td && td->IsCheckedIn() ? TDR(TDImpPtr(td), 1) : TDR();
    return out;
}

TDImp* GetTDImp(TDR const& td) {
    // The raw pointer holds no reference of its own, so a handle must keep the descriptor alive
    // while it is used.
    return td.GetTDImpPtr().get();
}

void ClearTDR(TDR* td) {
    if (td)
        *td = TDR();
}

extern "C" uint8_t* GetTypeFromZbVariant(ZbVariant* variant) {
    if (!variant)
        return nullptr;
    auto const typeOf = GetTDServices().variantType;
    TDImpPtr const type = typeOf ? typeOf(variant) : TDImpPtr();
    // A missing service and a variant without a type both fall back to the default for code 0.
    TDR const td = type ? TDR(type, 1) : GetDefaultTDForTypeCode(0);
    return td.NewFlatTD(kFlatTDCurrentVersion);
}

extern "C" MgErr ResetTypeInZbVariant(ZbVariant* variant) {
    if (!variant)
        return mgArgErr;
    auto const setType = GetTDServices().setVariantType;
    return setType ? setType(variant, GetDefaultTDForTypeCode(0)) : kNoVariantService;
}
