/*
 * Keeps the item names of an enumeration as separately allocated Pascal strings and converts them
 * to and from two stored layouts, the flat form in memory and the saved form in a stream.
 * Additions and replacements pass through Place, which checks the index and drops the cached hash
 * that equality tests rely on. The handle classes at the end forward to the item list and answer
 * bogusError when they hold none.
 */
#include "typedesc/core/descriptor/TDEnum.h"

#include <algorithm>
#include <new>

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDUtility.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDAttributes";
constexpr int32_t kMaxItemLength = 255;

// A new item block holding length bytes of text (cut to 255), or null.
UPtr NewItem(unsigned char const* text, int32_t length) {
    // The length must fit the one byte in front of the text: 300 becomes 255, and a negative
    // length gives an empty item.
    length = std::clamp(length, 0, kMaxItemLength);
    UPtr item = DSNewPClr(static_cast<uint32_t>(length) + 1);
    if (item) {
        item[0] = static_cast<uChar>(length);
        MoveBlock(text, item + 1, static_cast<uint32_t>(length));
    }
    return item;
}

unsigned char const* Bytes(char const* text) {
    return reinterpret_cast<unsigned char const*>(text);
}

int32_t CLength(char const* text) {
    return text ? StrLen(text) : 0;
}

}  // namespace

// Allocation may fail and leave m_items null, which is why the methods that use the list test it
// first.
TDEnumImp::TDEnumImp() : m_items(new (std::nothrow) std::vector<UPtr>) {}

// The flat form has the item count at offset 4 and the items from offset 6, each a length byte
// followed by its text. Input that ends early is no error here: the complete items before the end
// are kept.
TDEnumImp::TDEnumImp(TDIter it) : TDEnumImp() {
    TDIter const d = SkipTypedefWrappers(it);
    if (!m_items || !d || d.Avail() < 6)
        return;
    int32_t const count = GetAWord(d.Ptr() + 4);
    uint32_t off = 6;
    try {
        // Each item takes at least its length byte.
        m_items->reserve(static_cast<size_t>(std::clamp<int64_t>(count, 0, d.Avail() - off)));
    } catch (std::bad_alloc const&) {
        return;
    }
    for (int32_t i = 0; i < count && off < d.Avail(); ++i) {
        uint32_t const n = 1u + d.Ptr()[off];
        // An item with length byte 5 needs 6 bytes; when fewer remain, reading stops before any
        // byte past the end is touched.
        if (n > d.Avail() - off)
            break;
        Append(d.Ptr() + off);
        off += n;
    }
}

// The vector holds bare pointers, so the item blocks have to be disposed one by one.
TDEnumImp::~TDEnumImp() {
    if (m_items) {
        for (UPtr item : *m_items)
            DSDisposePtr(item);
    }
}

ConstPStr TDEnumImp::GetItem(uint32_t i) const {
    return m_items && i < m_items->size() ? (*m_items)[i] : nullptr;
}

MgErr TDEnumImp::Place(unsigned char const* text, int32_t length, uint32_t index, Edit edit) {
    if (!m_items)
        return bogusError;
    m_hashCache.Invalidate();
    if (!text)
        return mgArgErr;
    size_t const count = m_items->size();
    // With 3 items, an insert takes index 0 to 3, where 3 appends, and a replacement takes 0 to 2.
    // A negative index from a caller arrives as a huge unsigned value and is refused here.
    if (edit == Edit::kInsert ? index > count : index >= count)
        return mgArgErr;
    // The new block is made before the list changes, so running out of memory leaves the old items
    // intact.
    UPtr item = NewItem(text, length);
    if (!item)
        return mFullErr;
    if (edit == Edit::kReplace) {
        // After the swap item points to the old block, which is the one disposed.
        std::swap((*m_items)[index], item);
        DSDisposePtr(item);
        return mgNoErr;
    }
    try {
        m_items->insert(m_items->begin() + index, item);
    } catch (std::bad_alloc const&) {
        // The list did not take the block, so it would leak unless disposed here.
        DSDisposePtr(item);
        return bogusError;
    }
    return mgNoErr;
}

MgErr TDEnumImp::Append(ConstPStr item) {
    // A null item turns into null text, which Place refuses with mgArgErr; otherwise the length
    // byte is split off from the text.
    return Place(item ? item + 1 : nullptr, item ? item[0] : 0, static_cast<uint32_t>(GetNumItems()), Edit::kInsert);
}

MgErr TDEnumImp::AppendString(char const* text) {
    return AppendString(Bytes(text), CLength(text));
}

MgErr TDEnumImp::AppendString(unsigned char const* text, int32_t length) {
    return Place(text, length, static_cast<uint32_t>(GetNumItems()), Edit::kInsert);
}

MgErr TDEnumImp::AppendPStr(ConstPStr item) {
    return Append(item);
}

MgErr TDEnumImp::InsertString(char const* text, int32_t index) {
    return InsertString(Bytes(text), CLength(text), index);
}

MgErr TDEnumImp::InsertString(unsigned char const* text, int32_t length, int32_t index) {
    return Place(text, length, static_cast<uint32_t>(index), Edit::kInsert);
}

MgErr TDEnumImp::SetString(char const* text, int32_t index) {
    return SetString(Bytes(text), CLength(text), index);
}

MgErr TDEnumImp::SetString(unsigned char const* text, int32_t length, int32_t index) {
    return Place(text, length, static_cast<uint32_t>(index), Edit::kReplace);
}

MgErr TDEnumImp::RemoveItem(uint32_t index) {
    if (!m_items)
        return bogusError;
    m_hashCache.Invalidate();
    if (index >= m_items->size())
        return mgArgErr;
    // The block goes first, since erase drops only the pointer to it.
    DSDisposePtr((*m_items)[index]);
    m_items->erase(m_items->begin() + index);
    return mgNoErr;
}

MgErr TDEnumImp::RemoveAll() {
    if (!m_items)
        return bogusError;
    m_hashCache.Invalidate();
    for (UPtr item : *m_items)
        DSDisposePtr(item);
    m_items->clear();
    return mgNoErr;
}

int32_t TDEnumImp::FindItem(ConstPStr name) const {
    if (!name)
        return -1;
    // With duplicate names the lowest index is returned.
    for (int32_t i = 0; i < GetNumItems(); ++i) {
        if (PStrCmp(GetItem(static_cast<uint32_t>(i)), name) == 0)
            return i;
    }
    return -1;
}

int32_t TDEnumImp::ItemsDiffer(TDEnumImp const* other) const {
    if (!other)
        return 1;
    int32_t const m = std::min(GetNumItems(), other->GetNumItems());
    for (int32_t i = m - 1; i >= 1; --i) {
        auto const k = static_cast<uint32_t>(i);
        if (PStrCmp(GetItem(k), other->GetItem(k)) != 0)
            return 1;
    }
    return 0;
}

int32_t TDEnumImp::CompareForSorting(TDEnumImp const* other) const {
    // The item count decides first, so a shorter list sorts before a longer one whatever the
    // names; after that the first differing item decides.
    if (int32_t d = GetNumItems() - other->GetNumItems())
        return d;
    for (uint32_t i = 0; i < static_cast<uint32_t>(GetNumItems()); ++i) {
        if (int32_t d = PStrCmp(GetItem(i), other->GetItem(i)))
            return d;
    }
    return 0;
}

uint32_t TDEnumImp::GetHashValue() const {
    return m_hashCache.Get([this] {
        uint32_t h = 0;
        for (uint32_t k = 0; k < static_cast<uint32_t>(GetNumItems()); ++k)
            h = TDUtilityRotateLeft(h + HashPString(GetItem(k)), k + 1);
        return h;
    });
}

bool TDEnumImp::IsSameAs(TDAttributeImp const& other) const {
    if (&other == this)
        return true;
    if (!other.IsEnumAttribute())
        return false;
    // The cast is valid only after the kind test above. Cached hashes that are known to differ
    // then spare the comparison of the items.
    auto const& e = static_cast<TDEnumImp const&>(other);
    if (m_hashCache.KnownToDiffer(e.m_hashCache))
        return false;
    if (GetNumItems() != e.GetNumItems())
        return false;
    for (uint32_t i = 0; i < static_cast<uint32_t>(GetNumItems()); ++i) {
        if (PStrCmp(GetItem(i), e.GetItem(i)) != 0)
            return false;
    }
    return true;
}

uint32_t TDEnumImp::ItemBytes() const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < static_cast<uint32_t>(GetNumItems()); ++i)
        n += 1u + GetItem(i)[0];
    return n;
}

uint32_t TDEnumImp::GetFlatTDSize(uint32_t) const {
    // Two bytes of count plus the items, rounded up to an even size: "Off" and "On" take 4 + 3 = 7
    // bytes, so 9 becomes 10, while 8 item bytes give exactly 10.
    return (2 + ItemBytes() + 1) & ~1u;
}

// Adds to *size instead of setting it, so the caller must have initialized the total.
MgErr TDEnumImp::GetFlatSizeForSaving(int32_t* size, TDDataWriter*, int32_t*) const {
    *size += static_cast<int32_t>(GetFlatTDSize(0));
    return mgNoErr;
}

TDIter TDEnumImp::MakeFlatTD(TDIter it, uint32_t) const {
    TDIter const d = SkipTypedefWrappers(it);
    // The attribute starts at offset 4, hence the 4 added to its size. When the space is too small
    // nothing is written and the iterator comes back unchanged.
    if (!d || d.Avail() < 4 + GetFlatTDSize(0))
        return it;
    SetAWord(d.Ptr() + 4, GetNumItems());
    uint8_t* at = d.Ptr() + 6;
    for (uint32_t i = 0; i < static_cast<uint32_t>(GetNumItems()); ++i) {
        ConstPStr item = GetItem(i);
        MoveBlock(item, at, 1u + item[0]);
        at += 1u + item[0];
    }
    return it;
}

MgErr TDEnumImp::FlattenTDPartsForSaving(TDDataWriter* writer) const {
    if (!m_items)
        return bogusError;
    writer->WriteU16(static_cast<uint16_t>(GetNumItems()));
    for (uint32_t i = 0; i < static_cast<uint32_t>(GetNumItems()); ++i)
        writer->WritePStr(GetItem(i), 1);
    // The count field is 2 bytes, so the parity of the item bytes alone decides on the pad byte.
    // ConstructAttr works out the same parity, and the two must agree or the next field is read
    // one byte off.
    if (ItemBytes() & 1)
        writer->WriteI8(0);
    return mgNoErr;
}

// Items are appended to whatever the list already holds. After an error the items read so far stay
// in it, so the caller must not use the attribute.
MgErr TDEnumImp::ConstructAttr(TDDataReader* reader) {
    uint16_t const count = reader->ReadU16();
    try {
        if (!m_items)
            m_items.reset(new std::vector<UPtr>);
        m_items->reserve(count);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    MgErr err = mgNoErr;
    uint32_t total = 0;
    // Room for the largest item, one length byte and 255 characters.
    unsigned char item[256];
    for (uint32_t i = 0; err == mgNoErr && i < count && reader->GetError() == mgNoErr; ++i) {
        reader->ReadPStr(item, 1);
        // Tested before the append, so that an item whose read failed does not enter the list.
        if (reader->GetError() != mgNoErr)
            break;
        err = AppendPStr(item);
        total += 1u + item[0];
    }
    if (total & 1)
        reader->ReadI8();
    // Items cut short by the end of the input are no attribute.
    return err != mgNoErr ? err : reader->GetError();
}

// The caller owns the result. Each text goes into a block of its own, so either list can later be
// changed or destroyed without touching the other.
TDEnumImp* TDEnumImp::NewCopy(TDEnumImp const& other) {
    if (!other.m_items)
        return nullptr;
    auto* copy = new (std::nothrow) TDEnumImp;
    if (!copy || !copy->m_items) {
        delete copy;
        return nullptr;
    }
    for (UPtr item : *other.m_items)
        copy->Append(item);
    return copy;
}

Dictionary<TDEnumImpPtr, TDEnumImp>& TDEnumImp::GetDictionary() {
    return gEnumDictionary;
}

TDEnumImpPtr CheckInEnum(TDEnumImp const* enumAttr) {
    return CheckInAttribute(enumAttr);
}

TDEnumImpPtr CloneEnum(TDEnumImp const* enumAttr) {
    return CloneAttribute(enumAttr);
}

TDREnum::TDREnum() : TDEnumQueries(new (std::nothrow) TDEnumImp) {}

TDWEnum::TDWEnum() : TDEnumQueries(new (std::nothrow) TDEnumImp) {}

MgErr TDWEnum::AppendString(char const* text) {
    return m_ptr ? m_ptr->AppendString(text) : bogusError;
}

MgErr TDWEnum::AppendPStr(ConstPStr item) {
    return m_ptr ? m_ptr->AppendPStr(item) : bogusError;
}

MgErr TDWEnum::InsertString(char const* text, int32_t index) {
    return m_ptr ? m_ptr->InsertString(text, index) : bogusError;
}

MgErr TDWEnum::SetString(char const* text, int32_t index) {
    return m_ptr ? m_ptr->SetString(text, index) : bogusError;
}

MgErr TDWEnum::RemoveItem(int32_t index) {
    // A negative index becomes a large unsigned one, which RemoveItem refuses as out of range.
    return m_ptr ? m_ptr->RemoveItem(static_cast<uint32_t>(index)) : bogusError;
}

MgErr TDWEnum::RemoveAll() {
    return m_ptr ? m_ptr->RemoveAll() : bogusError;
}

TDWEnum& TDWEnum::operator<<(char const* text) {
    MgErr const err = AppendString(text);
    if (err == mgNoErr)
        return *this;
    DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "TDWEnum::operator<<: AppendString failed (" << err
                                                            << ")";
    // A shared handle without a list, returned so that the rest of a chain fails as well: after a
    // failed second append, a third goes to this handle, gets bogusError and leaves the original
    // with its first item only.
    static TDWEnum nullEnum{TDEnumImpPtr()};
    return nullEnum;
}
