/*
 * Stores a descriptor's name as an owned Pascal string with its hash, and moves it between memory,
 * flat descriptors and saved records. Text enters through Store, which clips the length and
 * rehashes, so that IsSameAs can reject on the hash first. A null block means no text, which the
 * comparisons keep apart from an allocated string of length 0. The handles at the end hold an
 * interned name (read-only) or a private one (writable).
 */
#include "typedesc/core/descriptor/TDName.h"

#include "manager/numeric/ByteOrder.h"
#include "manager/text/StringLStr.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDUtility.h"

namespace {

constexpr int32_t kMaxNameLength = 255;

int32_t CStrLength(char const* text) {
    return text ? StrLen(text) : 0;
}

}  // namespace

TDNameImp::TDNameImp(unsigned char const* text, int32_t length) {
    Store(text, length);
}

TDNameImp::TDNameImp(TDIter it, uint32_t version) {
    if (ConstPStr name = FlatTDNamePtr(it, version))
        Store(name + 1, name[0]);
}

TDNameImp::~TDNameImp() {
    if (m_text)
        DSDisposePtr(m_text);
}

// Neither frees nor clears an earlier block, so m_text must be null on entry. Non-null text of
// length 0 still gets a block holding just the length byte; a length of 300 is cut to 255, the
// most that byte can hold.
void TDNameImp::Store(unsigned char const* text, int32_t length) {
    if (length > kMaxNameLength)
        length = kMaxNameLength;
    if (length < 0)
        length = 0;
    if (text) {
        m_text = DSNewPClr(static_cast<uint32_t>(length) + 1);
        if (m_text) {
            m_text[0] = static_cast<uChar>(length);
            MoveBlock(text, m_text + 1, static_cast<uint32_t>(length));
        }
    }
    m_hash = HashPString(m_text);
}

MgErr TDNameImp::SetName(unsigned char const* text, int32_t length) {
    if (m_text)
        DSDisposePtr(m_text);
    m_text = nullptr;
    // A length of 0 becomes null text here, because Store would otherwise allocate an empty
    // string, which IsSameAs does not match with no text.
    Store(length > 0 ? text : nullptr, length);
    return mgNoErr;
}

MgErr TDNameImp::SetName(char const* text) {
    return SetName(reinterpret_cast<unsigned char const*>(text), CStrLength(text));
}

MgErr TDNameImp::SetNamePStr(ConstPStr text) {
    return text ? SetName(text + 1, text[0]) : SetName(nullptr, 0);
}

int32_t TDNameImp::Compare(TDNameImp const* other) const {
    ConstPStr const a = m_text;
    ConstPStr const b = other ? other->m_text : nullptr;
    if (!a || !b)
        return (!a && !b) ? 0 : 1;
    return PStrCmp(a, b) ? 2 : 0;
}

int32_t TDNameImp::CompareForSorting(TDNameImp const* other) const {
    ConstPStr const b = other ? other->m_text : nullptr;
    if (!m_text)
        return b ? -1 : 0;
    if (!b)
        return 1;
    return PStrCmp(m_text, b);
}

bool TDNameImp::IsSameAs(TDAttributeImp const& other) const {
    if (&other == this)
        return true;
    if (!other.IsNameAttribute())
        return false;
    auto const& name = static_cast<TDNameImp const&>(other);
    if (name.m_hash != m_hash || !name.m_text != !m_text)
        return false;
    return !m_text || PStrCmp(m_text, name.m_text) == 0;
}

uint32_t TDNameImp::GetFlatTDSize(uint32_t) const {
    return PStrPaddedSize(m_text);
}

MgErr TDNameImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter*, int32_t*) const {
    *size += static_cast<int32_t>(PStrPaddedSize(m_text));
    return mgNoErr;
}

TDIter TDNameImp::MakeFlatTD(TDIter it, uint32_t) const {
    uint32_t const padded = PStrPaddedSize(m_text);
    if (!padded || it.Avail() < kFlatTDHeaderSize)
        return it;
    uint32_t const size = FlatTDSize(it);
    if (size < kFlatTDHeaderSize + padded)
        return it;
    // Takes the name's bytes back out of the size word before FlatTDSetName places the name: for
    // "abc", padded to 4, a size of 20 is written as 16.
    SetAWord(it.Ptr(), static_cast<int32_t>(size - padded));
    FlatTDSetName(&it, m_text);
    return it;
}

MgErr TDNameImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    if (!m_text)
        return mgNoErr;
    writer->WritePStr(m_text, 1);
    // A 4-byte name takes 5 bytes with its length byte, so a zero brings it to 6, the padded size
    // that GetFlatSizeForSaving counts.
    if ((m_text[0] + 1) & 1)
        writer->WriteI8(0);
    return mgNoErr;
}

// Reads a string unconditionally, while FlattenTDPartsForSaving writes nothing for a name without
// text, so call it only where the record holds a name.
MgErr TDNameImp::ConstructAttr(TDDataReader* reader) {
    unsigned char text[256];
    reader->ReadPStr(text, 2);
    return SetNamePStr(text);
}

TDNameImp* TDNameImp::NewCopy(TDNameImp const& other) {
    ConstPStr const text = other.m_text;
    return text ? new (std::nothrow) TDNameImp(text + 1, text[0]) : new (std::nothrow) TDNameImp();
}

Dictionary<TDNameImpPtr, TDNameImp>& TDNameImp::GetDictionary() {
    return gNameDictionary;
}

TDNameImpPtr CheckInName(TDNameImp const* name) {
    return CheckInAttribute(name);
}

TDNameImpPtr CloneName(TDNameImp const* name) {
    return CloneAttribute(name);
}

TDRName::TDRName(char const* text) {
    if (int32_t const n = CStrLength(text)) {
        TDNameImp fresh(reinterpret_cast<unsigned char const*>(text), n);
        m_ptr = CheckInName(&fresh);
    }
}

TDWName::TDWName(char const* text) {
    // Empty text leaves the handle null, and SetName on it then returns bogusError rather than
    // creating a name.
    if (int32_t const n = CStrLength(text))
        m_ptr = new (std::nothrow) TDNameImp(reinterpret_cast<unsigned char const*>(text), n);
}

MgErr TDWName::SetName(char const* text) {
    return m_ptr ? m_ptr->SetName(text) : bogusError;
}

MgErr TDWName::SetName(unsigned char const* text, int32_t length) {
    return m_ptr ? m_ptr->SetName(text, length) : bogusError;
}

MgErr TDWName::SetNamePStr(ConstPStr text) {
    return m_ptr ? m_ptr->SetNamePStr(text) : bogusError;
}
