/*
 * Keeps Pascal strings as byte vectors that include the length byte, so stored data can be handed
 * out and written as it is. Insertions and copies turn a failed allocation into mFullErr. Flatten
 * and UnFlatten mirror each other: a 32-bit count, then the unpadded strings.
 */
#include "typedesc/TDNameList.h"

#include <algorithm>
#include <new>

#include "typedesc/TDDataReader.h"
#include "typedesc/TDDataWriter.h"

TDNameList const gEmptyTDNameList;

ConstPStr TDNameList::operator[](int32_t i) const {
    if (m_items.empty())
        return nullptr;
    int32_t const last = GetCount() - 1;
    // With three members, index -1 gives member 0 and index 7 gives member 2.
    return m_items[static_cast<size_t>(i < 0 ? 0 : i > last ? last : i)].data();
}

MgErr TDNameList::Insert(ConstPStr s, int32_t at) {
    if (!s)
        return mgArgErr;
    try {
        auto where = at < 0 || at >= GetCount() ? m_items.end() : m_items.begin() + at;
        m_items.emplace(where, s, s + 1 + s[0]);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr TDNameList::CopyFrom(TDNameList const& other) {
    if (this == &other)
        return mgNoErr;
    try {
        // The copy is the step that can throw, and it is finished before this list changes.
        auto copy = other.m_items;
        m_items.swap(copy);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

template <typename Cmp>
int32_t TDNameList::CompareWith(TDNameList const& other, Cmp cmp) const {
    size_t const n = std::min(m_items.size(), other.m_items.size());
    for (size_t i = 0; i < n; ++i) {
        if (int32_t d = cmp(m_items[i].data(), other.m_items[i].data()))
            return d;
    }
    // When one list is the start of the other, the shorter sorts first: two members against three
    // give -1.
    return GetCount() - other.GetCount();
}

int32_t TDNameList::Compare(TDNameList const& other) const {
    return CompareWith(other, PStrCmp);
}

int32_t TDNameList::CompareNoCase(TDNameList const& other) const {
    return CompareWith(other, PStrCaseCmp);
}

MgErr TDNameList::Flatten(TDDataWriter* writer) const {
    writer->WriteI32(GetCount());
    for (auto const& item : m_items)
        writer->WritePStr(item.data(), 1);
    return writer->GetError();
}

MgErr TDNameList::UnFlatten(TDDataReader* reader) {
    Clear();
    int32_t const count = reader->ReadI32();
    if (MgErr err = reader->GetError())
        return err;
    if (count < 0)
        return mgArgErr;
    unsigned char name[256];
    for (int32_t i = 0; i < count; ++i) {
        reader->ReadPStr(name, 1);
        // Checked in each round, so a large count ends at the first failed read.
        if (MgErr err = reader->GetError())
            return err;
        if (MgErr err = Insert(name, -1))
            return err;
    }
    return mgNoErr;
}
