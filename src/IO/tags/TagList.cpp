/*
 * Holds the tag records of one list (the master) and a filtered view of them. The view is a vector
 * of pointers into the master plus one shared separator record, so every change to the master must
 * go with MarkViewStale, and Filter_Build must run before the view is used again.
 * Filter_UpdateNeeded tells whether that is due for a request. The list owns the name handles and
 * frees them by hand. For remote clients, UpdateForRemote refreshes the master and decides who
 * must fetch it anew.
 */
#include "IO/tags/TagList.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "IO/tags/TagRights.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint32_t kTagRefreshMs = 500;

// One record serves the views of all lists; it is made on first use and freed by ReleaseSeparator.
TagRec* s_separator = nullptr;

void FreeName(TagRec& r) {
    if (r.name)
        DSDisposeHandle(reinterpret_cast<UHandle>(r.name));
    r.name = nullptr;
}

// A field whose bit is not set in the filter passes whatever it holds; only a set bit demands
// equality.
bool Selected(uint32_t filter, uint32_t bit, int32_t a, int32_t b) {
    return (filter & bit) == 0 || a == b;
}

int32_t SpecialItem(TagSpecialItems items, int32_t index, char const* what) {
    if (index >= 0 && index < items.count)
        return items.ids[index];
    DebugStream("IO/tags/TagList", __LINE__, _rcsid_, kDWarnInternal) << what << " requested out of bounds array item";
    return 0;
}

int32_t LowerByte(LStrHandle h, int32_t i) {
    return std::tolower(LStrBuf(*h)[i]);
}

// Names ascending, lower-cased byte by byte, a prefix first.
bool NameBefore(LStrHandle a, LStrHandle b) {
    int32_t const na = LHStrLen(a);
    int32_t const nb = LHStrLen(b);
    for (int32_t i = 0; i < na && i < nb; ++i) {
        int32_t const ca = LowerByte(a, i);
        int32_t const cb = LowerByte(b, i);
        if (ca != cb)
            return ca < cb;
    }
    return na < nb;
}

}  // namespace

bool TagTypeClassPasses(TagRec const& r, CompatibilityTagInfo const& q) {
    return Selected(q.displayFilter, kTagMatchTypeClass, r.typeClass, q.typeClass);
}

bool TagSubTypeClassPasses(TagRec const& r, CompatibilityTagInfo const& q) {
    return Selected(q.displayFilter, kTagMatchSubTypeClass, r.subTypeClass, q.subTypeClass);
}

bool TagDevicePasses(TagRec const& r, CompatibilityTagInfo const& q) {
    return Selected(q.displayFilter, kTagMatchDevice, r.device, q.device);
}

bool TagListedFor(TagRec const& r, int32_t showAll) {
    return showAll || (r.flags & kTagRecListed);
}

// The last update is set 501 ms back, so a new list already counts as older than the 500 ms
// refresh time. Unsigned wrap does no harm: with now at 100, now minus the stored value is still
// 501.
TagList::TagList(CompatibilityTagInfo const& info, unsigned char const* targetURL, uint32_t now)
    : m_info(info), m_lastUpdate(now - (kTagRefreshMs + 1)) {
    if (targetURL)
        std::memcpy(m_targetURL, targetURL, static_cast<size_t>(targetURL[0]) + 1);
}

TagList::~TagList() {
    for (TagRec& r : m_master)
        FreeName(r);
}

// Compares with the request of the last successful build. Class and device differences count only
// where the request's filter selects them, so a changed but unselected device needs no rebuild.
int32_t TagList::Filter_UpdateNeeded(CompatibilityTagInfo const& request, int32_t showAll) {
    uint32_t const f = request.displayFilter;
    bool const differs = m_info.kind != request.kind || m_info.displayFilter != f ||
                         !Selected(f, kTagMatchTypeClass, m_info.typeClass, request.typeClass) ||
                         !Selected(f, kTagMatchSubTypeClass, m_info.subTypeClass, request.subTypeClass) ||
                         !Selected(f, kTagMatchDevice, m_info.device, request.device) ||
                         (m_state & 1) != (showAll ? 1 : 0) || m_viewStale;
    return differs ? 1 : 0;
}

int32_t TagList::Filter_Build(CompatibilityTagInfo const& request, int32_t showAll) {
    TagRightsLock const lock;
    // Built aside and moved in at the end, so running out of memory leaves the old view and its
    // request as they were.
    std::vector<TagRec const*> view;
    try {
        TagRec const* previous = nullptr;
        for (size_t i = 0; i < m_master.size(); ++i) {
            if (!Filter_AddTo(static_cast<int32_t>(i), request, showAll))
                continue;
            TagRec const* const r = &m_master[i];
            // Compares with the last accepted record, not the last view entry, so separators never
            // lead, trail or double: groups A, A, B give A, A, separator, B. Without memory for
            // the separator the view goes without it.
            if (previous && GroupKey(previous->flags) != GroupKey(r->flags)) {
                TagRec const* const sep = GetSeparatorRec();
                if (sep)
                    view.push_back(sep);
            }
            view.push_back(r);
            previous = r;
        }
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    m_filtered = std::move(view);
    m_viewStale = false;
    m_info = request;
    m_state = (m_state & ~1) | (showAll ? 1 : 0);
    return mgNoErr;
}

int32_t TagList::Filter_AddTo(int32_t position, CompatibilityTagInfo const& request, int32_t showAll) {
    TagRec const& r = m_master[static_cast<size_t>(position)];
    // These records skip every other test, including the listed and category ones. Any other
    // record needs a category bit in common with the filter, so a filter without category bits
    // accepts only these.
    if ((r.flags & kTagRecAlwaysAccepted) || r.typeClass == kTagAnyTypeClass)
        return 1;
    return TagTypeClassPasses(r, request) && TagSubTypeClassPasses(r, request) && TagDevicePasses(r, request) &&
           TagListedFor(r, showAll) && (r.flags & request.displayFilter & kTagCategoryMask) != 0;
}

int32_t TagList::GetGlyph(TagRec const*, int32_t) const {
    return 0;
}

int32_t TagList::SpecialItemBeginSize() {
    return BeginItems().count;
}

int32_t TagList::SpecialItemEndSize() {
    return EndItems().count;
}

int32_t TagList::GetSpecialBeginItem(int32_t index) {
    return SpecialItem(BeginItems(), index, "GetSpecialBeginItem");
}

int32_t TagList::GetSpecialEndItem(int32_t index) {
    return SpecialItem(EndItems(), index, "GetSpecialEndItem");
}

// Folds case as NameBefore does, so names match exactly when the sort treats them as equal.
bool TagList::NamesMatch(LStrHandle a, LStrHandle b) const {
    int32_t const n = LHStrLen(a);
    if (n != LHStrLen(b))
        return false;
    for (int32_t i = 0; i < n; ++i)
        if (LowerByte(a, i) != LowerByte(b, i))
            return false;
    return true;
}

TagRec const* TagList::Filter_GetMatchingRec(LStrHandle name) {
    for (TagRec const* r : m_filtered)
        if (r && NamesMatch(r->name, name))
            return r;
    return nullptr;
}

// The record lies in the master vector, so the pointer holds only until the master is next sorted,
// resized or changed.
TagRec* TagList::Master_GetMatchingRec(LStrHandle name) {
    for (TagRec& r : m_master)
        if (NamesMatch(r.name, name))
            return &r;
    return nullptr;
}

void TagList::Master_Sort() {
    std::stable_sort(m_master.begin(), m_master.end(), [this](TagRec const& a, TagRec const& b) {
        uint32_t const ka = SortKey(a.flags);
        uint32_t const kb = SortKey(b.flags);
        if (ka == kb)
            return NameBefore(a.name, b.name);
        // The lowest bit in which the keys differ decides, and the record that has it goes first.
        // For keys 1 and 6 the difference is 7 and its lowest bit 1, so key 1 leads; for 1 and 3
        // it is 2, so key 3 leads.
        uint32_t const diff = ka ^ kb;
        return (ka & diff & (~diff + 1)) != 0;
    });
    // Sorting moves records in place, so the view's old pointers would now show other records.
    MarkViewStale();
}

int32_t TagList::UpdateForRemote(CompatibilityTagInfo const& request, unsigned char const* address, int32_t id) {
    // Clients are served from threads of their own, and marked from others.
    TagRightsLock const lock;
    if (!m_remoteClients) {
        m_remoteClients.reset(new (std::nothrow) TagIPList);
        if (!m_remoteClients)
            return 0;
    }
    int32_t const changed = Master_Update(request);
    if (changed) {
        // Must come before AddIfNeeded, which then marks the asking client current again; the
        // others stay stale until they ask.
        m_remoteClients->MarkAllForUpdate();
        m_servedFilters.Clear();
    }
    // AddIfNeeded stands first so that it runs in any case and records the client; behind a true
    // changed it would be skipped.
    return m_remoteClients->AddIfNeeded(address, id) || changed ? 1 : 0;
}

void TagList::MarkIPForUpdate(unsigned char const* address, int32_t id) {
    TagRightsLock const lock;
    // Without a client table there is nothing to mark: an unknown client is told to update anyway.
    if (m_remoteClients)
        m_remoteClients->MarkForUpdate(address, id);
}

// Drops the pointers before they can dangle; the flag makes Filter_UpdateNeeded answer 1 even for
// an unchanged request.
void TagList::MarkViewStale() {
    m_filtered.clear();
    m_viewStale = true;
}

TagRec const* TagList::GetFilteredRec(int32_t i) const {
    return i >= 0 && i < FilteredCount() ? m_filtered[static_cast<size_t>(i)] : nullptr;
}

int32_t TagList::CountMasterRecs(uint32_t mask, int32_t* first, int32_t* last) const {
    int32_t const end = static_cast<int32_t>(m_master.size());
    int32_t n = 0;
    // first and last bound a half-open range, and both equal the record count when nothing
    // matches. Matches at 2, 3 and 5 give a count of 3, first 2 and last 6, so the range may hold
    // records that do not match.
    int32_t f = end;
    int32_t l = end;
    for (int32_t i = 0; i < end; ++i) {
        if ((m_master[static_cast<size_t>(i)].flags & kTagCategoryMask & mask) == 0)
            continue;
        if (n++ == 0)
            f = i;
        l = i + 1;
    }
    if (first)
        *first = f;
    if (last)
        *last = l;
    return n;
}

MgErr TagList::ResizeMaster(size_t n) {
    MarkViewStale();
    // Surplus records go one by one because shrinking the vector alone would not dispose of their
    // names.
    while (m_master.size() > n) {
        FreeName(m_master.back());
        m_master.pop_back();
    }
    try {
        m_master.resize(n);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

// The index must be in range; it is not checked.
void TagList::RemoveMasterAt(size_t i) {
    MarkViewStale();
    FreeName(m_master[i]);
    m_master.erase(m_master.begin() + static_cast<std::ptrdiff_t>(i));
}

MgErr TagList::AppendRec(LStrHandle name, uint32_t flags) {
    TagRec r;
    r.flags = flags;
    // The record gets its own copy, so the caller keeps its handle. An empty name passes null, as
    // its handle may have no buffer to point at.
    if (MgErr err = LStrFromPtr(&r.name, LHStrLen(name), LHStrLen(name) ? LStrBuf(*name) : nullptr))
        return err;
    try {
        MarkViewStale();
        m_master.push_back(r);
    } catch (std::bad_alloc const&) {
        // Until push_back succeeds the master does not own the new name, so it is freed here.
        FreeName(r);
        return mFullErr;
    }
    return mgNoErr;
}

TagRec const* TagList::GetSeparatorRec() {
    if (!s_separator) {
        auto* sep = new (std::nothrow) TagRec;
        if (!sep)
            return nullptr;
        sep->typeClass = kTagSeparatorClass;
        sep->flags = kTagRecListed;
        sep->subTypeClass = kTagSeparatorClass;
        if (LStrFromPtr(&sep->name, 1, "-") != mgNoErr) {
            delete sep;
            return nullptr;
        }
        // Published only when complete, so a failed attempt leaves null and the next call tries
        // again.
        s_separator = sep;
    }
    return s_separator;
}

// Views still hold this pointer after the release, so none may be read until it is rebuilt.
void TagList::ReleaseSeparator() {
    if (s_separator) {
        FreeName(*s_separator);
        delete s_separator;
    }
    s_separator = nullptr;
}
