/*
 * Implements the typedef attribute of a descriptor: a qualified name, a 32-bit value, an optional
 * file path and a hash over them. The flat form keeps only the last name, padded to even length,
 * while the saved form keeps the whole list unpadded. IsSameAs tests the hash before anything
 * else, so a change to the names, the value or the presence of a path must be followed by Rehash.
 * The handle classes at the end own no logic: they create the attribute, which may fail and leave
 * them null, and pass setters on to it.
 */
#include "typedesc/core/descriptor/TDTypedef.h"

#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/PathManager.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/FlattenedTypeCache.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDUtility.h"

TDTypedefImp::TDTypedefImp(uint32_t value) : m_value(value) {
    Rehash();
}

// Reads the value at offset 4 and the name from its length byte at offset 8. Data too short for
// either leaves the value 0 or the list empty.
TDTypedefImp::TDTypedefImp(TDIter it) : m_value(0) {
    TDIter const d = FlatTDWhole(it);
    if (d && d.Avail() >= 8)
        m_value = static_cast<uint32_t>(GetALong(d.Ptr() + 4));
    // The length byte is checked to be there before it is read, then the characters: the name
    // "abc" needs 9 + 3 = 12 bytes.
    if (d && d.Avail() >= 9 && 9u + d.Ptr()[8] <= d.Avail())
        m_names.Insert(d.Ptr() + 8, -1);
    Rehash();
}

TDTypedefImp::~TDTypedefImp() {
    FDestroyPath(&m_path);
}

// The count plus each name's hash, in one walk over the names.
void TDTypedefImp::Rehash() {
    // A sum does not depend on the order of the names, and a path adds just 1 whatever it is.
    // Equal hashes therefore prove nothing, and IsSameAs goes on to compare the parts.
    uint32_t h = 0;
    CPStrCursor names = m_names.Members();
    for (; !names.AtEnd(); names.Next())
        h += HashPString(names.Member());
    m_hash = h + static_cast<uint32_t>(names.Index()) + m_value + (m_path ? 1u : 0u);
}

// Rehashes after a failed copy too, so the hash fits whatever the list then holds.
MgErr TDTypedefImp::SetQualifiedName(CPStrList const& names) {
    MgErr err = m_names.CopyFrom(names);
    Rehash();
    return err;
}

void TDTypedefImp::SetValue(uint32_t value) {
    m_value = value;
    Rehash();
}

// The new path is copied before the old one is destroyed. A failed copy thus keeps the old path,
// and passing the attribute's own path works.
MgErr TDTypedefImp::SetPath(Path_t** path) {
    Path_t** copy = path;
    if (copy) {
        if (MgErr err = FPathToPath(&copy))
            return err;
    }
    FDestroyPath(&m_path);
    m_path = copy;
    Rehash();
    return mgNoErr;
}

// Ignores letter case in the names, and the value too when flag 0x8000 is set; the path plays no
// part. 256 means different.
int32_t TDTypedefImp::Compare(TDTypedefImp const* other, int32_t flags) const {
    if (m_names.CompareNoCase(other->m_names) != 0)
        return 256;
    if (!(flags & 0x8000) && m_value != other->m_value)
        return 256;
    return 0;
}

// Orders by value first, then by name. Typedefs that differ only in their path come out equal
// here, though IsSameAs tells them apart.
int32_t TDTypedefImp::CompareForSorting(TDTypedefImp const* other) const {
    if (int32_t d = SortingDifference(m_value, other->m_value))
        return d;
    return m_names.Compare(other->m_names);
}

bool TDTypedefImp::IsSameAs(TDAttributeImp const& other) const {
    if (&other == this)
        return true;
    if (!other.IsTypedefAttribute())
        return false;
    auto const& t = static_cast<TDTypedefImp const&>(other);
    return t.m_hash == m_hash && t.m_value == m_value && m_names.Compare(t.m_names) == 0 &&
           FPathCmp(m_path, t.m_path) == 0;
}

// With the name "abc" the prefix is 8 + 4 = 12 bytes; without names, the 2 stands for a zero
// length byte and its padding.
uint32_t TDTypedefImp::GetFlatTDSize(uint32_t) const {
    ConstPStr const last = m_names.Get(m_names.Count() - 1);
    return 8 + (last ? PStrPaddedSize(last) : 2);
}

// The 12 are the typedef code (2), the narrow inner size (2), the value (4) and the name count
// (4). One name "abc" makes it 16; the extra bytes of wide sizes are added by TDImp.
MgErr TDTypedefImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter*, int32_t*) const {
    int32_t n = 12;
    for (CPStrCursor names = m_names.Members(); !names.AtEnd(); names.Next())
        n += 1 + names.Member()[0];
    *size += n;
    return mgNoErr;
}

// The caller must have stored the full size at the iterator already; it is read here and left
// alone. With a total of 20 and a prefix of 12, the inner descriptor gets size 8, and the returned
// iterator stands at its start. A null iterator comes back before anything is written when the
// room or the total is too small.
TDIter TDTypedefImp::MakeFlatTD(TDIter it, uint32_t) const {
    uint32_t const prefix = GetFlatTDSize(0);
    if (it.Avail() < prefix + kFlatTDHeaderSize)
        return TDIter();
    uint32_t const total = FlatTDSize(it);
    if (total < prefix + kFlatTDHeaderSize)
        return TDIter();
    uint8_t* const p = it.Ptr();
    SetAWord(p + 2, kTypedefWrapperCode);
    SetALong(p + 4, static_cast<int32_t>(m_value));
    static unsigned char const kEmpty[1] = {0};
    ConstPStr const last = m_names.Get(m_names.Count() - 1);
    PStrCpyPadToEven(p + 8, last ? last : kEmpty);
    TDIter inner = it.Advance(prefix);
    SetAWord(inner.Ptr(), static_cast<int32_t>(total - prefix));
    return inner;
}

// Value first, then names: ConstructAttr and ConvertTDIndicesToTDImpPtrs rely on this order.
MgErr TDTypedefImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    writer->WriteI32(static_cast<int32_t>(m_value));
    m_names.Flatten(writer);
    return mgNoErr;
}

MgErr TDTypedefImp::ConstructAttr(TDDataReader* reader) {
    m_value = static_cast<uint32_t>(reader->ReadI32());
    CPStrList names;
    MgErr err;
    if (reader->GetVersion() > kTypedefOneNameVersion) {
        err = names.UnFlatten(reader);
    } else {
        // Room for the length byte and the longest name it can state, 255 characters.
        unsigned char name[256];
        reader->ReadPStr(name, 2);
        err = reader->GetError();
        if (!err)
            err = names.Insert(name, -1);
    }
    if (!err)
        err = SetQualifiedName(names);
    // The value was set directly, and SetQualifiedName is not reached after a read error, so the
    // hash is renewed here.
    Rehash();
    return err;
}

// A typedef holds no descriptor indices, so this only moves the helper past the value, the count
// and the names. The loop ends as soon as the helper fails, which keeps a count larger than the
// data from running on.
int32_t TDTypedefImp::ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const {
    helper->Advance(4);
    int32_t const count = helper->ReadI32();
    for (int32_t i = 0; i < count && !helper->Failed(); ++i) {
        uint8_t const* const length = helper->GetPtr();
        if (!length)
            helper->Fail();
        else
            helper->Advance(1u + *length);
    }
    return 0;
}

// The caller owns the copy. Null means that memory, the names or the path could not be had; a
// half-filled copy is never returned.
TDTypedefImp* TDTypedefImp::NewCopy(TDTypedefImp const& other) {
    auto* copy = new (std::nothrow) TDTypedefImp(other.m_value);
    if (copy && (copy->SetQualifiedName(other.m_names) != mgNoErr || copy->SetPath(other.m_path) != mgNoErr)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

Dictionary<TDTypedefImpPtr, TDTypedefImp>& TDTypedefImp::GetDictionary() {
    return gTypedefDictionary;
}

TDTypedefImpPtr CheckInTypedef(TDTypedefImp const* typedefAttr) {
    return CheckInAttribute(typedefAttr);
}

TDTypedefImpPtr CloneTypedef(TDTypedefImp const* typedefAttr) {
    return CloneAttribute(typedefAttr);
}

namespace {

// A new typedef with the names, or null when the list cannot be copied.
TDTypedefImp* NewTypedef(CPStrList const& names, uint32_t value) {
    // The result may be null, and the handle built from it then answers its setters with
    // bogusError.
    auto* fresh = new (std::nothrow) TDTypedefImp(value);
    if (fresh && fresh->SetQualifiedName(names) != mgNoErr) {
        delete fresh;
        return nullptr;
    }
    return fresh;
}

}  // namespace

TDRTypedef::TDRTypedef() : TDTypedefQueries(new (std::nothrow) TDTypedefImp(0)) {}

TDRTypedef::TDRTypedef(CPStrList const& names, uint32_t value) : TDTypedefQueries(NewTypedef(names, value)) {}

TDWTypedef::TDWTypedef() : TDTypedefQueries(new (std::nothrow) TDTypedefImp(0)) {}

TDWTypedef::TDWTypedef(CPStrList const& names, uint32_t value) : TDTypedefQueries(NewTypedef(names, value)) {}

MgErr TDWTypedef::SetQualifiedName(CPStrList const& names) {
    return m_ptr ? m_ptr->SetQualifiedName(names) : bogusError;
}

MgErr TDWTypedef::SetValue(uint32_t value) {
    if (!m_ptr)
        return bogusError;
    m_ptr->SetValue(value);
    return mgNoErr;
}

MgErr TDWTypedef::SetPath(Path_t** path) {
    return m_ptr ? m_ptr->SetPath(path) : bogusError;
}
