// Concatenated Pascal strings and the list class over them.

#include "manager/text/StringCPStr.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "manager/memory/DetachedSource.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZBSubString.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/StringCPStr";

using Byte = unsigned char;

constexpr std::size_t kCountSize = sizeof(int32_t);
constexpr std::size_t kMaxSize = std::numeric_limits<int32_t>::max();

UHandle AsHandle(CPStrHandle h) { return reinterpret_cast<UHandle>(h); }

Byte* Bytes(CPStrHandle h) { return reinterpret_cast<Byte*>(*h); }

std::size_t SizeOf(CPStrHandle h) {
    int32_t const size = DSGetHandleSize(AsHandle(h));
    return size > 0 ? std::size_t(size) : 0;
}

void StoreCount(CPStrHandle h, int32_t n) { std::memcpy(*h, &n, sizeof n); }

// Where the members of a list in a handle lie.
struct Layout {
    int32_t count = 0;     // members inside the handle
    std::size_t at = 0;    // offset of the member asked for (the end when past the last)
    std::size_t end = 0;   // offset after the last member
};

// The layout with the offset of member `index`: a negative index gives the
// first member, one at or above the count the last member or, with pastEnd,
// the end.
Layout Locate(CPStrHandle h, int32_t index, bool pastEnd) {
    Layout layout;
    std::size_t last = kCountSize;
    int32_t const want = std::max(index, 0);
    CPStrCursor c(*h, SizeOf(h));
    for (; !c.AtEnd(); c.Next()) {
        last = c.Offset();
        if (c.Index() == want)
            layout.at = c.Offset();
    }
    layout.count = c.Index();
    layout.end = std::max(c.Offset(), kCountSize);
    if (layout.count == 0 || (index >= layout.count && pastEnd))
        layout.at = layout.end;
    else if (index >= layout.count)
        layout.at = last;
    return layout;
}

bool HasData(CPStrHandle h) { return h && *h; }

void ReportMissingList(int line) { DebugStream(kFile, line, _rcsid_, kDAbort); }

// Pairs the members of two lists until one ends; f(a, b) returns nonzero to stop.
template <class F>
void ForPairs(CPStr const* a, std::size_t sizeA, CPStr const* b, std::size_t sizeB, F f) {
    CPStrCursor x(a, sizeA);
    CPStrCursor y(b, sizeB);
    for (; !x.AtEnd() && !y.AtEnd(); x.Next(), y.Next())
        if (f(x.Member(), y.Member()))
            return;
}

int32_t CountOf(CPStr const* list, std::size_t size) {
    CPStrCursor c(list, size);
    while (!c.AtEnd())
        c.Next();
    return c.Index();
}

}  // namespace

CPStrCursor::CPStrCursor(CPStr const* list, std::size_t size)
    : m_base(reinterpret_cast<Byte const*>(list)),
      m_size(size),
      m_offset(list ? kCountSize : 0),
      m_count(list && size >= kCountSize ? std::max(list->cnt, 0) : 0) {
    Check();
}

void CPStrCursor::Next() {
    if (AtEnd())
        return;
    m_offset += std::size_t(m_base[m_offset]) + 1;
    ++m_index;
    Check();
}

void CPStrCursor::Check() {
    if (AtEnd())
        return;
    if (m_offset >= m_size || m_size - m_offset - 1 < m_base[m_offset])
        m_count = m_index;
}

extern "C" {

int32_t CPStrSize(CPStr const* list) {
    if (!list)
        return 0;
    CPStrCursor c(list, std::numeric_limits<std::size_t>::max());
    while (!c.AtEnd())
        c.Next();
    return int32_t(c.Offset());
}

unsigned char* CPStrIndex(CPStrHandle list, int32_t i) {
    if (!HasData(list)) {
        ReportMissingList(__LINE__);
        return nullptr;
    }
    return Bytes(list) + Locate(list, i, false).at;
}

MgErr CPStrInsert(CPStrHandle list, ConstPStr s, int32_t at) { return CPStrInsertEfficient(list, s, at, 1); }

MgErr CPStrInsertEfficient(CPStrHandle list, ConstPStr s, int32_t at, int32_t exact) {
    if (!HasData(list) || !s) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad inputs to CPStrInsertEfficient";
        return bogusError;
    }
    Layout const layout = Locate(list, at, true);
    std::size_t const size = std::size_t(s[0]) + 1;
    std::size_t const need = layout.end + size;
    if (need > kMaxSize)
        return mFullErr;
    DetachedSource source(s, size, AsHandle(list));
    if (!source.Ok())
        return mFullErr;
    if (exact || SizeOf(list) < need)
        if (MgErr const err = DSSetHandleSize(AsHandle(list), uint32_t(need)))
            return err;
    Byte* base = Bytes(list);
    std::memmove(base + layout.at + size, base + layout.at, layout.end - layout.at);
    std::memcpy(base + layout.at, source.Bytes(), size);
    StoreCount(list, layout.count + 1);
    return mgNoErr;
}

MgErr CPStrRemove(CPStrHandle list, int32_t i) {
    if (!HasData(list)) {
        ReportMissingList(__LINE__);
        return mgArgErr;
    }
    Layout const layout = Locate(list, i, false);
    if (layout.count == 0)
        return mgArgErr;
    Byte* base = Bytes(list);
    std::size_t const size = std::size_t(base[layout.at]) + 1;
    std::memmove(base + layout.at, base + layout.at + size, layout.end - layout.at - size);
    StoreCount(list, layout.count - 1);
    return DSSetHandleSize(AsHandle(list), uint32_t(SizeOf(list) - size));
}

MgErr CPStrReplace(CPStrHandle list, ConstPStr s, int32_t i) {
    if (!HasData(list) || !s) {
        ReportMissingList(__LINE__);
        return mgArgErr;
    }
    Layout const layout = Locate(list, i, false);
    if (layout.count == 0)
        return mgArgErr;
    std::size_t const oldSize = std::size_t(Bytes(list)[layout.at]) + 1;
    std::size_t const newSize = std::size_t(s[0]) + 1;
    std::size_t const tailStart = layout.at + oldSize;
    std::size_t const tail = layout.end - tailStart;
    std::size_t const handleSize = SizeOf(list);
    DetachedSource source(s, newSize, AsHandle(list));
    if (!source.Ok())
        return mFullErr;
    if (newSize > oldSize) {
        std::size_t const growth = newSize - oldSize;
        if (handleSize + growth > kMaxSize)
            return mFullErr;
        if (MgErr const err = DSSetHandleSize(AsHandle(list), uint32_t(handleSize + growth)))
            return err;
        Byte* base = Bytes(list);
        std::memmove(base + tailStart + growth, base + tailStart, tail);
        std::memcpy(base + layout.at, source.Bytes(), newSize);
    } else if (newSize < oldSize) {
        Byte* base = Bytes(list);
        std::memcpy(base + layout.at, source.Bytes(), newSize);
        std::memmove(base + layout.at + newSize, base + tailStart, tail);
        DSSetHandleSize(AsHandle(list), uint32_t(handleSize - (oldSize - newSize)));
    } else {
        std::memcpy(Bytes(list) + layout.at, source.Bytes(), newSize);
    }
    // Bytes past the last member did not move: they must not become members.
    StoreCount(list, layout.count);
    return mgNoErr;
}

MgErr CPStrEmpty(CPStrHandle list) {
    if (!HasData(list))
        return mgArgErr;
    if (MgErr const err = DSSetHandleSize(AsHandle(list), kCountSize))
        return err;
    StoreCount(list, 0);
    return mgNoErr;
}

MgErr CPStrSetEmptyStrings(CPStrHandle* var, int32_t n) {
    if (!var || n < 0 || std::size_t(n) > kMaxSize - kCountSize)
        return mgArgErr;
    uint32_t const size = uint32_t(kCountSize + std::size_t(n));
    UHandle h = AsHandle(*var);
    if (MgErr const err = DSSetHandleSizeOrNewHandle(&h, size))
        return err;
    *var = reinterpret_cast<CPStrHandle>(h);
    StoreCount(*var, n);
    std::memset(Bytes(*var) + kCountSize, 0, std::size_t(n));
    return mgNoErr;
}

int32_t CPStrFindIndex(CPStrHandle list, ConstPStr key, CPStrCompareProc compare) {
    if (!HasData(list) || !key || !compare) {
        ReportMissingList(__LINE__);
        return -1;
    }
    for (CPStrCursor c(*list, SizeOf(list)); !c.AtEnd(); c.Next())
        if (compare(key, c.Member()) == 0)
            return c.Index();
    return -1;
}

int32_t CPStrCmp(CPStr const* a, CPStr const* b) {
    std::size_t const unbounded = std::numeric_limits<std::size_t>::max();
    int32_t result = 0;
    ForPairs(a, unbounded, b, unbounded, [&](ConstPStr x, ConstPStr y) { return (result = PStrCmp(x, y)) != 0; });
    return result ? result : CountOf(a, unbounded) - CountOf(b, unbounded);
}

int32_t CPStrEqual(CPStr const* a, CPStr const* b) {
    std::size_t const unbounded = std::numeric_limits<std::size_t>::max();
    return CountOf(a, unbounded) == CountOf(b, unbounded) && CPStrCmp(a, b) == 0;
}

MgErr CPStrFromShortCount(UHandle src, CPStr* dst) {
    if (!src || !*src || !dst)
        return mgArgErr;
    int32_t const size = DSGetHandleSize(src);
    if (size < int32_t(sizeof(int16_t)))
        return mgArgErr;
    int16_t count;
    std::memcpy(&count, *src, sizeof count);
    dst->cnt = count;
    std::memmove(dst->str, *src + sizeof count, std::size_t(size) - sizeof count);
    return mgNoErr;
}

}  // extern "C"

CPStrList gEmptyCPStrList;

CPStrList::CPStrList(CPStr const* data) {
    if (!data)
        return;
    UHandle h = nullptr;
    if (DSNewHandleFromPtr(data, &h, uint32_t(CPStrSize(data))) == mgNoErr)
        m_handle = reinterpret_cast<CPStrHandle>(h);
}

CPStrList::~CPStrList() {
    if (m_handle)
        DSDisposeHandle(AsHandle(m_handle));
    m_handle = nullptr;
}

MgErr CPStrList::CopyFrom(CPStrList const& other) {
    if (&other == this)
        return mgNoErr;
    UHandle h = AsHandle(m_handle);
    MgErr const err = DSCopyHandle(&h, AsHandle(other.m_handle));
    m_handle = reinterpret_cast<CPStrHandle>(h);
    return err;
}

MgErr CPStrList::Assign(CPStr const* data) {
    UHandle h = AsHandle(m_handle);
    MgErr const err = DSSetHandleFromPtr(&h, data, data ? uint32_t(CPStrSize(data)) : 0);
    m_handle = reinterpret_cast<CPStrHandle>(h);
    return err;
}

void CPStrList::Clear() {
    if (m_handle)
        CPStrEmpty(m_handle);
}

std::size_t CPStrList::HandleSize() const { return m_handle ? SizeOf(m_handle) : 0; }

int32_t CPStrList::Count() const { return HasData(m_handle) ? CountOf(*m_handle, HandleSize()) : 0; }

ConstPStr CPStrList::Get(int i) const { return Count() > 0 ? CPStrIndex(m_handle, i) : nullptr; }

CPStrCursor CPStrList::Members() const {
    return HasData(m_handle) ? CPStrCursor(*m_handle, HandleSize()) : CPStrCursor(nullptr, 0);
}

MgErr CPStrList::Insert(unsigned char const* s, int at) {
    if (!s)
        return mgArgErr;
    if (!m_handle) {
        m_handle = reinterpret_cast<CPStrHandle>(DSNewHClr(kCountSize));
        if (!m_handle)
            return mFullErr;
    }
    return CPStrInsert(m_handle, s, at < 0 ? std::numeric_limits<int32_t>::max() : at);
}

MgErr CPStrList::Insert(ZBSubString const& s, int at) {
    unsigned char buffer[256];
    s.ToPStr(buffer);
    return Insert(buffer, at);
}

MgErr CPStrList::Remove(int i) { return m_handle ? CPStrRemove(m_handle, i) : mgArgErr; }

template <class Order>
int32_t CPStrList::CompareBy(CPStrList const& other, Order order) const {
    int32_t result = 0;
    if (HasData(m_handle) && HasData(other.m_handle))
        ForPairs(*m_handle, HandleSize(), *other.m_handle, other.HandleSize(),
                 [&](ConstPStr a, ConstPStr b) { return (result = order(a, b)) != 0; });
    return result ? result : Count() - other.Count();
}

template <class Same>
bool CPStrList::EqualBy(CPStrList const& other, Same same) const {
    if (Count() != other.Count())
        return false;
    bool equal = true;
    if (HasData(m_handle) && HasData(other.m_handle))
        ForPairs(*m_handle, HandleSize(), *other.m_handle, other.HandleSize(),
                 [&](ConstPStr a, ConstPStr b) { return !(equal = same(a, b) != 0); });
    return equal;
}

int32_t CPStrList::Compare(CPStrList const& other) const { return CompareBy(other, PStrCmp); }

int32_t CPStrList::CompareNoCase(CPStrList const& other) const { return CompareBy(other, PStrCaseCmp); }

bool CPStrList::operator==(CPStrList const& other) const { return EqualBy(other, PStrEqual); }

bool CPStrList::EqualNoCase(CPStrList const& other) const { return EqualBy(other, PStrCaseEqual); }

CPStrList::Appender::~Appender() {
    CPStrHandle const h = m_list.m_handle;
    if (h && m_end > 0 && SizeOf(h) > m_end)
        DSSetHandleSize(AsHandle(h), uint32_t(m_end));
}

MgErr CPStrList::Appender::Append(ConstPStr s) {
    std::size_t const size = std::size_t(s[0]) + 1;
    if (!m_list.m_handle) {
        m_list.m_handle = reinterpret_cast<CPStrHandle>(DSNewHClr(uint32_t(kCountSize + size)));
        if (!m_list.m_handle)
            return mFullErr;
    }
    CPStrHandle const h = m_list.m_handle;
    if (m_end == 0)
        m_end = Locate(h, 0, true).end;
    std::size_t const need = m_end + size;
    if (need > kMaxSize)
        return mFullErr;
    std::size_t const room = SizeOf(h);
    if (room < need) {
        std::size_t const grown = std::min(std::max(need, 2 * room), kMaxSize);
        if (MgErr const err = DSSetHandleSize(AsHandle(h), uint32_t(grown)))
            return err;
    }
    int32_t count;
    std::memcpy(&count, *h, sizeof count);
    std::memcpy(Bytes(h) + m_end, s, size);
    m_end = need;
    StoreCount(h, count + 1);
    return mgNoErr;
}
