/*
 * Translates between item type names and GUIDs, all from one constant table. RowName and RowID
 * reach a row by its index, while the lookups by name or GUID use two maps filled from the table
 * on first use. A name with no row is tried as GUID text. Failure is reported as the null GUID,
 * not as an error code.
 */
#include "project/document/ProjectItemTypes.h"

#include <map>

#include "platform/VRQExceptions.h"

namespace projtypes {

namespace {

struct TypeRow {
    char const* name;
    ql::vrq::Guid id;
};

// The order must match the Row enumerators, which are used as indexes: kLibrary is 4 and so picks
// "Library", the fifth row. The compiler rejects a row too many, but a row too few leaves a zeroed
// entry with a null name at the end.
constexpr TypeRow kTypeAliasMap[kRowCount] = {
    {"Source", ql::vrq::Guid::Of(0x0C750917, 0x83D7, 0x9871, 0x8909, 0xA04ED6A8099B)},
    {"VI", ql::vrq::Guid::Of(0xD60740D6, 0xF254, 0x4BBC, 0x5675, 0x8858F35B810E)},
    {"Document", ql::vrq::Guid::Of(0xD60740D6, 0xF255, 0x4BBC, 0x5675, 0x8858F35B820E)},
    {"Folder", ql::vrq::Guid::Of(0xD60740D6, 0xF254, 0x4BBC, 0x5675, 0x8858F35B820E)},
    {"Library", ql::vrq::Guid::Of(0xABC740D6, 0xF254, 0x4BBC, 0x5675, 0x8858F35B820E)},
    {"ZBClass", ql::vrq::Guid::Of(0xEFD740D6, 0xF254, 0x4BBC, 0x5675, 0x8858F35B820E)},
    {"ZIdavozo", ql::vrq::Guid::Of(0x2E4BD3AC, 0x4E04, 0x45C9, 0xB6C5, 0xAD138962C435)},
    {"ZIdev", ql::vrq::Guid::Of(0x35CAD751, 0x77A8, 0x4D0F, 0xBF61, 0x85A48475F6A5)},
    {"Property Definition", ql::vrq::Guid::Of(0x81C68620, 0x8BE3, 0x4643, 0xB04A, 0x4E83AA6363D2)},
    {"Class Private Data", ql::vrq::Guid::Of(0x64A9BF48, 0x4C55, 0x45DB, 0x8F18, 0x9C796DA0C113)},
    {"Dependency Item", ql::vrq::Guid::Of(0x1518C76C, 0x919A, 0x413E, 0x99C9, 0xB376A523BC76)},
    {"Ability VI", ql::vrq::Guid::Of(0xDAABD3DA, 0x4F44, 0x4C3D, 0x8BA3, 0xE5D035A4F27A)},
    {"Property VI", ql::vrq::Guid::Of(0xDAABD3DB, 0x4F44, 0x4C3D, 0x8BA3, 0xE5D035A4F27A)},
    {"Method VI", ql::vrq::Guid::Of(0xDAABD3DC, 0x4F44, 0x4C3D, 0x8BA3, 0xE5D035A4F27A)},
    {"Property Folder", ql::vrq::Guid::Of(0x93C4A07A, 0x46E9, 0x442F, 0xAF0F, 0xD6C6039546D1)},
    {"EXE", ql::vrq::Guid::Of(0x9A75366A, 0x79D3, 0x4BFD, 0x9532, 0xE3070185C1E8)},
    {"DLL", ql::vrq::Guid::Of(0x20A41099, 0x3F2C, 0x42C3, 0x9544, 0x7ABCC1E6CB0D)},
    {"Source Distribution", ql::vrq::Guid::Of(0x15DA4F9E, 0x0591, 0x4AB1, 0xA339, 0xC3B4D54902D8)},
    {"Installer", ql::vrq::Guid::Of(0xB912C944, 0xF9D3, 0x49E7, 0xB0A6, 0x073ED50A150B)},
    {"Zip File", ql::vrq::Guid::Of(0x51F0E16F, 0x7FA4, 0x4E9F, 0xAE30, 0xC81D9D0444B0)},
};

// Has no row in the table, so GUIDToTypeName gives its GUID text.
constexpr ql::vrq::Guid kIOServerItemID = ql::vrq::Guid::Of(0x55B66CBD, 0x2EE0, 0x4017, 0xA920, 0xB3C7C4DB3621);

// Both directions of the table; a key already present keeps its first value.
struct AliasMaps {
    std::map<ql::vrq::WideString, ql::vrq::Guid> byName;
    std::map<ql::vrq::Guid, ql::vrq::WideString> byID;

    AliasMaps() {
        for (TypeRow const& row : kTypeAliasMap) {
            ql::vrq::WideString const name(row.name);
            byName.emplace(name, row.id);
            byID.emplace(row.id, name);
        }
    }
};

AliasMaps const& Aliases() {
    // Built on the first call, so code that runs during static initialisation in another file can
    // use the maps too. They are constant afterwards.
    static AliasMaps const maps;
    return maps;
}

// Exactly 38 code units of GUID text, else the null GUID.
ql::vrq::Guid ParseGUIDText(ql::vrq::WideString const& text) {
    if (text.size() != ql::vrq::Guid::kTextLength)
        return {};
    // Text of the right length can still be malformed; fromString then throws, and the caller gets
    // the null GUID instead.
    try {
        return ql::vrq::Guid::fromString(text);
    } catch (ql::vrq::exception::BadGuidString const&) {
        return {};
    }
}

// The flag must not be null, and it reports a hit in the table alone: valid GUID text returns its
// identifier with found still false.
ql::vrq::Guid LookupGUID(ql::vrq::WideString const& name, bool* found) {
    auto const& byName = Aliases().byName;
    auto const at = byName.find(name);
    *found = at != byName.end();
    return *found ? at->second : ParseGUIDText(name);
}

}  // namespace

char const* RowName(int row) {
    return row >= 0 && row < kRowCount ? kTypeAliasMap[row].name : nullptr;
}

ql::vrq::Guid const& RowID(int row) {
    // Static, so the reference returned for a row out of range stays valid after the call.
    static constexpr ql::vrq::Guid kNull{};
    return row >= 0 && row < kRowCount ? kTypeAliasMap[row].id : kNull;
}

ql::vrq::Guid const& IOServerItemID() {
    return kIOServerItemID;
}

}  // namespace projtypes

bool IsGUIDInheritedFromCProjectAbstractLibraryItem(ql::vrq::Guid const& id) {
    using namespace projtypes;
    // A library type added to the table counts as one here only once its row is listed.
    for (int row : {kUDClassLib, kLibrary, kXCtlLibrary, kZIdevLibrary})
        if (id == RowID(row))
            return true;
    return false;
}

void TypeNameToGUID(CProjectStringHell const& name, ql::vrq::Guid* out) {
    static constexpr struct {
        char16_t const* legacy;
        char16_t const* current;
    } kLegacy[] = {
        {u"Localhost", u"My Computer"},
        {u"Deploy", u"System Definition"},
        {u"User-defined Control", u"ZIdavozo"},
        {u"User-defined Class", u"ZBClass"},
    };
    ql::vrq::WideString const wide = name.GetWideString();
    bool found = false;
    ql::vrq::Guid id = projtypes::LookupGUID(wide, &found);
    // Legacy names are tried only after the table has failed. "User-defined Class" has no row, so
    // it is replaced by "ZBClass" and looked up again, giving the GUID of row 5. GUID text also
    // passes through this loop, matches nothing and keeps the identifier already parsed.
    if (!found)
        for (auto const& row : kLegacy)
            if (wide == ql::vrq::WideString(row.legacy)) {
                id = projtypes::LookupGUID(ql::vrq::WideString(row.current), &found);
                break;
            }
    if (out)
        *out = id;
}

void TypeNameToGUIDText(CProjectStringHell const& name, CProjectStringHell* out) {
    bool found = false;
    // Legacy names are not translated here, and an unknown name yields the text of the null GUID.
    ql::vrq::Guid const id = projtypes::LookupGUID(name.GetWideString(), &found);
    if (out)
        out->SetWideString(id.toString());
}

void GUIDToTypeName(ql::vrq::Guid const& id, CProjectStringHell* out) {
    if (!out)
        return;
    auto const& byID = projtypes::Aliases().byID;
    auto const at = byID.find(id);
    out->SetWideString(at != byID.end() ? at->second : id.toString());
}
