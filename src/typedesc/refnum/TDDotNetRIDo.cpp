/*
 * Ties a .NET type-name record to a refnum identity and moves it between memory, the flat form and
 * the two saved forms. New records pass through Fitting or Carried, so a record that is held has
 * names short enough for Pascal strings and reads back from its qualified name; the writers depend
 * on this and do not check lengths again. The size methods must count just what MakeFlatTD and
 * FlattenRIDoPartsForSaving write, and NewFromFlat and ConstructRIDo must read in that same order.
 * The hash is cached, so the setters and ConstructRIDo drop it before they touch the record.
 */
#include "typedesc/refnum/TDDotNetRIDo.h"

#include <cstring>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDRIDoName.h"

namespace {

// Offset of the marker and flag word, which follows the kind word. With both names present the
// word is 0x0103: the marker is read back at byte 2 and the flags at byte 3.
constexpr uint32_t kKindWordSize = 2;
constexpr uint8_t kMarker = 0x01;
constexpr uint8_t kHasAssembly = 0x01;
constexpr uint8_t kHasTypeName = 0x02;
constexpr uint8_t kHasBoth = kHasAssembly | kHasTypeName;
// The last version whose saved form holds the names as Pascal strings.
constexpr uint32_t kLastPascalSavedVersion = 0x08104008;
constexpr int32_t kCmpFlagDerived = 0x2;
constexpr int32_t kCmpDerived = 0x10;

// Null for a null identity as well as for one of another kind, so callers need a single test after
// the cast.
TDDotNetRIDoImp const* AsDotNet(TDOMIdImp const* id) {
    return id && id->IsDotNetRIDo() ? static_cast<TDDotNetRIDoImp const*>(id) : nullptr;
}

// Version 0 stands for the current version. The comparison includes the limit, so data of
// 0x08104008 itself still have Pascal strings.
bool PascalSaved(uint32_t version) {
    return (version ? version : kFlatTDCurrentVersion) <= kLastPascalSavedVersion;
}

// The padded Pascal string of the text; a text longer than it holds is
// refused.
bool FitsPascal(char const* text) {
    return std::strlen(text) <= TDRIDoName::kMaxLength;
}

// Length byte plus characters, rounded up to an even count: "abc" takes (3 + 2) & ~1 = 4 bytes,
// "abcd" takes 6 and an empty text 2.
uint32_t PaddedSize(char const* text) {
    return (static_cast<uint32_t>(std::strlen(text)) + 2u) & ~1u;
}

// A C copy of a padded Pascal string read at *at within end, *at then after
// it; false when it does not lie within end.
bool ReadFlatName(uint8_t const** at, uint8_t const* end, char (&text)[TDRIDoName::kMaxLength + 1]) {
    uint8_t const* chars = nullptr;
    uint32_t length = 0;
    if (!ReadFlatRIDoName(at, end, &chars, &length))
        return false;
    std::memcpy(text, chars, length);
    text[length] = 0;
    return true;
}

// A C copy of a padded Pascal string of the saved form.
MgErr ReadSavedName(TDDataReader* reader, char (&text)[TDRIDoName::kMaxLength + 1]) {
    unsigned char p[TDRIDoName::kMaxLength + 1];
    reader->ReadPStr(p, 2);
    // The buffer is not initialised, so the error has to be looked at before p[0] is used as a
    // length.
    if (MgErr err = reader->GetError())
        return err;
    std::memcpy(text, p + 1, p[0]);
    text[p[0]] = 0;
    return mgNoErr;
}

void WriteSavedName(TDDataWriter* writer, char const* text) {
    TDRIDoName name;
    name.Set(text);
    name.WriteSaved(writer);
}

// The record's names fit the Pascal strings of the forms.
bool NamesFit(TDDotNetNameServices const* names, DNTypeName const* record) {
    // A record may come without a parsed assembly name; then the type name alone decides.
    DNAssemblyName const* const assembly = names->assemblyOf(record);
    return FitsPascal(names->typeText(record)) && (!assembly || FitsPascal(names->assemblyFullName(assembly)));
}

// The record's assembly-qualified name, as the saved form holds it, reads
// back as an equal record (a type name with a comma outside brackets, or
// with blanks around it, does not).
bool ReadsBack(TDDotNetNameServices const* names, DNTypeName const* record) {
    DNTypeName* again = nullptr;
    bool refused = false;
    if (names->parseTypeName(names->qualifiedName(record), &again, &refused) != mgNoErr)
        return false;
    bool const same = names->typeNamesEqual(record, again, 0);
    // The second record has no owner object, so it is freed by hand once the comparison is done.
    names->deleteTypeName(again);
    return same;
}

// The record's names fit the forms, which carry it unchanged.
bool Carried(TDDotNetNameServices const* names, DNTypeName const* record) {
    return NamesFit(names, record) && ReadsBack(names, record);
}

// The record made, none when the forms cannot carry it.
TDDotNetTypeInfo Fitting(TDDotNetNameServices const* names, DNTypeName* made) {
    // The record gets its owner before it is checked, so a refused one is freed by Reset. A null
    // record skips the check, which would otherwise read its names.
    TDDotNetTypeInfo info(names, made);
    if (info && !Carried(names, made))
        info.Reset();
    return info;
}

}  // namespace

TDDotNetRIDoImp::TDDotNetRIDoImp(char const* assembly, char const* typeName, bool* refused)
    : TDOMIdImp(kDotNetRIDoKind) {
    *refused = false;
    // *refused is cleared first because makeTypeName, which may set it, is not reached without the
    // .NET layer. Mind the order of the names: this constructor takes the assembly first, the
    // layer's operation the type name first.
    TDDotNetNameServices const* const names = TDDotNetNames();
    DNTypeName* made = nullptr;
    if (names && names->makeTypeName(typeName, assembly, &made, refused) == mgNoErr)
        m_typeInfo = Fitting(names, made);
}

TDDotNetRIDoImp::TDDotNetRIDoImp(DNAssemblyName const* assembly, char const* typeName)
    : TDOMIdImp(kDotNetRIDoKind) {
    // The result is dropped on purpose of the constructor's contract: after an error the new
    // identity simply has no record, which HasTypeInfo tells.
    SetTypeInfo(assembly, typeName);
}

TDDotNetRIDoImp::TDDotNetRIDoImp(DNTypeName const* typeInfo) : TDOMIdImp(kDotNetRIDoKind) {
    SetTypeInfo(typeInfo ? 1 : 0, typeInfo);
}

// Reads the kind word, marker and flag bytes, then the assembly name and the type name, each only
// when its flag is set. A name that is announced must lie within end even if the other is missing
// and no record will be made.
TDOMIdImpPtr TDDotNetRIDoImp::NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version) {
    auto const* const start = reinterpret_cast<uint8_t const*>(flat);
    if (end - start < 4)
        return TDOMIdImpPtr();
    uint8_t const flags = start[3];
    // The marker counts only when a name is announced; with neither flag set its value is ignored.
    if ((flags & kHasBoth) && start[2] != kMarker)
        return TDOMIdImpPtr();
    char assembly[TDRIDoName::kMaxLength + 1] = "";
    char typeName[TDRIDoName::kMaxLength + 1] = "";
    uint8_t const* p = start + 4;
    if ((flags & kHasAssembly) && !ReadFlatName(&p, end, assembly))
        return TDOMIdImpPtr();
    if ((flags & kHasTypeName) && !ReadFlatName(&p, end, typeName))
        return TDOMIdImpPtr();
    // held owns the identity; id is kept beside it only to reach the private record below.
    auto* const id = new (std::nothrow) TDDotNetRIDoImp(flat, version);
    TDOMIdImpPtr held(id);
    if (!id || (flags & kHasBoth) != kHasBoth)
        return held;
    TDDotNetNameServices const* const names = TDDotNetNames();
    DNTypeName* made = nullptr;
    bool refused = false;
    if (names && names->makeTypeName(typeName, assembly, &made, &refused) == mgNoErr)
        id->m_typeInfo = Fitting(names, made);
    // Only a refused assembly name makes the whole identity null. If the layer is absent, or the
    // record fails otherwise or cannot be carried, the identity is still returned, without type
    // information.
    return refused ? TDOMIdImpPtr() : held;
}

TDOMIdImpPtr TDDotNetRIDoImp::ForSaved(RIDoKind) {
    return TDOMIdImpPtr(new (std::nothrow) TDDotNetRIDoImp);
}

// A mismatch returns before the reset, which is what keeps the old record. Past that point the old
// record is gone and the result is 0 even if no new one could be made, so callers who need the
// record must ask HasTypeInfo.
MgErr TDDotNetRIDoImp::SetTypeInfo(DNAssemblyName const* assembly, char const* typeName) {
    InvalidateHash();
    bool const hasType = typeName && *typeName;
    if (hasType != (assembly != nullptr))
        return mgArgErr;
    m_typeInfo.Reset();
    TDDotNetNameServices const* const names = TDDotNetNames();
    DNTypeName* made = nullptr;
    if (assembly && names && names->makeTypeNameFrom(typeName, assembly, &made) == mgNoErr)
        m_typeInfo = Fitting(names, made);
    return mgNoErr;
}

MgErr TDDotNetRIDoImp::SetTypeInfo(int32_t has, DNTypeName const* typeInfo) {
    InvalidateHash();
    if ((has != 0) != (typeInfo != nullptr))
        return mgArgErr;
    TDDotNetNameServices const* const names = TDDotNetNames();
    if (!typeInfo || !names) {
        m_typeInfo.Reset();
        return mgNoErr;
    }
    // Unlike the other overload, this one reports a record the forms cannot carry, and leaves the
    // old one in place.
    if (!Carried(names, typeInfo))
        return mgArgErr;
    // The copy is made before the assignment lets the old record go, so typeInfo may be the very
    // record held here. Without memory the copy is null and the identity ends up without type
    // information, still with result 0.
    m_typeInfo = TDDotNetTypeInfo(names, names->copyTypeName(typeInfo));
    return mgNoErr;
}

uint32_t TDDotNetRIDoImp::PaddedNamesSize() const {
    return m_typeInfo ? PaddedSize(m_typeInfo.AssemblyFullName()) + PaddedSize(m_typeInfo.TypeText()) : 0;
}

// The 2 is the marker and flag word, which is present even without a record. Names of 3 and 4
// characters add 2 + 4 + 6 = 12 bytes to the base size.
int32_t TDDotNetRIDoImp::GetFlatTDSize(uint32_t version) const {
    return TDOMIdImp::GetFlatTDSize(version) + 2 + static_cast<int32_t>(PaddedNamesSize());
}

MgErr TDDotNetRIDoImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const {
    if (MgErr err = TDOMIdImp::GetFlatSizeForSaving(size, writer))
        return err;
    // The old form has two single bytes before the padded names. The newer one has a 4-byte
    // presence word and, with a record, a 4-byte length and the unpadded characters: a qualified
    // name of 10 characters adds 4 + 4 + 10 = 18.
    if (PascalSaved(writer->GetVersion()))
        *size += 2 + static_cast<int32_t>(PaddedNamesSize());
    else
        *size += 4 + (m_typeInfo ? 4 + static_cast<int32_t>(std::strlen(m_typeInfo.QualifiedName())) : 0);
    return mgNoErr;
}

// Identities with the same type name in different assemblies share a hash, so IsSameAs has to tell
// them apart.
uint32_t TDDotNetRIDoImp::GetHashValue() const {
    return CachedHash([this] { return TDOMIdImp::GetHashValue() + HashCString(m_typeInfo.TypeText()); });
}

bool TDDotNetRIDoImp::IsSameAs(TDOMIdImp const& other) const {
    if (&other == this)
        return true;
    TDDotNetRIDoImp const* const o = AsDotNet(&other);
    // Both sides must agree on having a record before Equals is asked, so it never compares a
    // record with none.
    if (!o || !TDOMIdImp::IsSameAs(other) || HasTypeInfo() != o->HasTypeInfo())
        return false;
    return !HasTypeInfo() || m_typeInfo.Equals(o->m_typeInfo);
}

TDOMIdImpPtr TDDotNetRIDoImp::CloneOrCheckOut() const {
    auto* const copy = new (std::nothrow) TDDotNetRIDoImp;
    TDOMIdImpPtr held(copy);
    if (copy && m_typeInfo) {
        copy->m_typeInfo = m_typeInfo.Copy();
        // A failed copy gives null rather than an identity that has silently lost its type
        // information and would compare as a different one.
        if (!copy->m_typeInfo)
            return TDOMIdImpPtr();
    }
    return held;
}

TDOMIdImpPtr TDDotNetRIDoImp::CheckIn() const {
    return InternRIDo(*this, [this] { return CloneOrCheckOut(); });
}

uint8_t* TDDotNetRIDoImp::MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const {
    uint8_t* const block = TDOMIdImp::MakeFlatTD(buffer, allocate, version);
    if (!block)
        return block;
    // The marker is written with or without a record; only the flags differ, 0x0103 against
    // 0x0100.
    SetAWord(block + kKindWordSize, (kMarker << 8) | (m_typeInfo ? kHasBoth : 0));
    if (m_typeInfo) {
        TDRIDoName assembly;
        TDRIDoName typeName;
        assembly.Set(m_typeInfo.AssemblyFullName());
        typeName.Set(m_typeInfo.TypeText());
        // The inner call writes the assembly name at byte 4 and returns the place after it, where
        // the type name goes.
        typeName.WriteFlat(assembly.WriteFlat(block + 4));
    }
    return block;
}

MgErr TDDotNetRIDoImp::FlattenRIDoPartsForSaving(TDDataWriter* writer) const {
    if (MgErr err = TDOMIdImp::FlattenRIDoPartsForSaving(writer))
        return err;
    if (PascalSaved(writer->GetVersion())) {
        // Here the first byte is 0 without a record, whereas the flat form keeps its marker.
        writer->WriteI8(m_typeInfo ? 1 : 0);
        writer->WriteI8(m_typeInfo ? kHasBoth : 0);
        if (m_typeInfo) {
            WriteSavedName(writer, m_typeInfo.AssemblyFullName());
            WriteSavedName(writer, m_typeInfo.TypeText());
        }
        return writer->GetError();
    }
    writer->WriteU32(m_typeInfo ? 1 : 0);
    if (m_typeInfo) {
        char const* const name = m_typeInfo.QualifiedName();
        auto const length = static_cast<uint32_t>(std::strlen(name));
        writer->WriteI32(static_cast<int32_t>(length));
        writer->WriteBytes(name, length);
    }
    // Any writer error comes out as bogusError here, while the Pascal branch above passes on the
    // writer's own code.
    return writer->GetError() ? bogusError : mgNoErr;
}

// The old record is dropped first, so every failure leaves the identity without type information.
MgErr TDDotNetRIDoImp::ConstructRIDo(TDDataReader* reader) {
    InvalidateHash();
    m_typeInfo.Reset();
    if (PascalSaved(reader->GetVersion()))
        return ConstructOldRIDo(reader);
    uint32_t const present = reader->ReadU32();
    if (MgErr err = reader->GetError())
        return err;
    // Only the lowest bit tells whether a name follows; the other bits are ignored.
    if (!(present & 1))
        return mgNoErr;
    LStrHandle const h = reader->ReadLStr();
    if (!h)
        return bogusError;
    int32_t const length = (*h)->cnt;
    // The string handle counts its characters and has no closing zero, which the parser's C text
    // needs; hence the extra byte. The handle is disposed of before the allocation is checked, so
    // both outcomes free it.
    char* const text = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    if (text) {
        std::memcpy(text, (*h)->str, static_cast<size_t>(length));
        text[length] = 0;
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    if (!text)
        return mFullErr;
    TDDotNetNameServices const* const names = TDDotNetNames();
    DNTypeName* made = nullptr;
    bool refused = false;
    // Without the .NET layer a saved name is an error, whereas NewFromFlat returns an identity
    // without type information in that case.
    MgErr const err = names ? names->parseTypeName(text, &made, &refused) : mgNotSupported;
    delete[] text;
    if (err)
        return err;
    m_typeInfo = Fitting(names, made);
    return m_typeInfo ? mgNoErr : mgArgErr;
}

MgErr TDDotNetRIDoImp::ConstructOldRIDo(TDDataReader* reader) {
    // The first byte is read only to move past it; the flags alone decide which names follow.
    reader->ReadI8();
    auto const flags = static_cast<uint8_t>(reader->ReadI8());
    if (MgErr err = reader->GetError())
        return err;
    if (!(flags & kHasBoth))
        return mgNoErr;
    char text[TDRIDoName::kMaxLength + 1] = "";
    bool refused = false;
    if (flags & kHasAssembly) {
        if (MgErr err = ReadSavedName(reader, text))
            return err;
    }
    TDDotNetAssembly const assembly(flags & kHasAssembly ? text : nullptr, &refused);
    if (MgErr err = assembly.Error())
        return err;
    char typeName[TDRIDoName::kMaxLength + 1] = "";
    if (flags & kHasTypeName) {
        if (MgErr err = ReadSavedName(reader, typeName))
            return err;
    }
    // One name without the other is left to SetTypeInfo: flags 0x01 give a parsed assembly and an
    // empty type name, hence mgArgErr. The local assembly is freed on return, which is harmless
    // because the new record holds a copy.
    return SetTypeInfo(assembly.Get(), typeName);
}

int32_t TDDotNetRIDoImp::CompareForSorting(TDOMIdImp const* other) const {
    TDDotNetRIDoImp const* const o = AsDotNet(other);
    if (!o)
        return 0;
    // An identity with a record against one without gives 1 - 0 = 1 and sorts after it; the
    // reverse gives -1.
    if (int32_t const d = (HasTypeInfo() ? 1 : 0) - (o->HasTypeInfo() ? 1 : 0))
        return d;
    return HasTypeInfo() ? m_typeInfo.Compare(o->m_typeInfo) : 0;
}

int32_t TDDotNetRIDoImp::RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const {
    if (other && IsSameAs(*other))
        return 0;
    // No class relation is looked at: under the flag, any identity that is not the same, even a
    // null one, gets the derived result.
    return flags & kCmpFlagDerived ? kCmpDerived : kRIDoCmpIncompatible;
}

void RegisterTDDotNetRIDoKind() {
    constexpr RIDoKind kKinds[] = {kDotNetRIDoKind};
    RegisterTDOMIdKinds<TDDotNetRIDoImp>(kKinds);
}
