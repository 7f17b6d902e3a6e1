/*
 * Finds or makes the tag list for a kind and target, then refreshes its master and rebuilds its
 * view when needed. GetTagList turns the context into a URL, and GetTagListForURL looks up the
 * list, updates it and builds the view. The depot, its lists and their served filters are worked
 * on under TagRightsLock, whose mutex CreateTagRights makes. Destroy ends all of it, so list
 * pointers handed out are good only until then.
 */
#include "IO/tags/TagListDepot.h"

#include <cstring>
#include <new>

#include "IO/instruments/OpenSessionFlags.h"
#include "IO/tags/TagRights.h"
#include "IO/tags/TagStrings.h"
#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"
#include "manager/time/TimeManager.h"

std::atomic<TagListDepot*> TagListDepot::m_instance{nullptr};

namespace {

constexpr uint32_t kTagRefreshMs = 500;

// Pascal strings: byte 0 is the length, so equal lengths are settled before that many bytes are
// compared.
bool SamePStr(unsigned char const* a, unsigned char const* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

bool SessionsChangedFor(int32_t kind) {
    if (kind == 3)
        return ModifyRefNumOpenSesnFlag(kQueryOpenSesnFlag, kIVISesnKind) != 0;
    if (kind == 4)
        return ModifyRefNumOpenSesnFlag(kQueryOpenSesnFlag, kVisaSesnKind) != 0;
    return false;
}

}  // namespace

// The buffer must hold 256 bytes, the length byte and up to 255 characters.
void TagTargetURLOf(ZBContext* context, unsigned char* url) {
    url[0] = 0;
    ZBTarget const* const target = context ? context->GetZBTarget() : nullptr;
    unsigned char const* const text = target ? target->URL() : nullptr;
    if (text)
        std::memcpy(url, text, static_cast<size_t>(text[0]) + 1);
}

TagListDepot* TagListDepot::GetInstance() {
    TagRightsLock const lock;
    TagListDepot* depot = m_instance.load(std::memory_order_relaxed);
    if (!depot) {
        // A failed allocation stores null, so the next call tries again. The release store pairs
        // with the acquire load in Existing, which takes no lock.
        depot = new (std::nothrow) TagListDepot;
        m_instance.store(depot, std::memory_order_release);
    }
    return depot;
}

void TagListDepot::Destroy() {
    {
        // The inner scope releases the lock before DestroyTagRights removes the mutex it holds.
        TagRightsLock const lock;
        delete m_instance.exchange(nullptr);
        TagList::ReleaseSeparator();
        DisposeTagStringTable();
    }
    DestroyTagRights();
}

TagList* TagListDepot::FindTagList(CompatibilityTagInfo const& request, int32_t create,
                                   unsigned char const* targetURL, int32_t* created) {
    TagRightsLock const lock;
    if (created)
        *created = 0;
    unsigned char const empty[1] = {0};
    unsigned char const* const url = targetURL ? targetURL : empty;
    for (auto const& list : m_lists) {
        CompatibilityTagInfo const info = list->GetInfo();
        if (info.kind == request.kind && SamePStr(list->GetTargetURL(), url) &&
            (request.kind != 7 || info.typeClass == request.typeClass))
            return list.get();
    }
    if (!create)
        return nullptr;
    if (created)
        *created = 1;
    // On success the depot owns the list through a unique_ptr, so the returned pointer stays valid
    // when m_lists grows. If push_back throws, the local still owns the list and frees it.
    std::unique_ptr<TagList> list = NewTagListForKind(request, url, MilliSecs());
    if (!list)
        return nullptr;
    try {
        m_lists.push_back(std::move(list));
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
    return m_lists.back().get();
}

MgErr TagListDepot::GetTagList(ZBContext* context, CompatibilityTagInfo const& request, int32_t showAll,
                               int32_t doUpdate, TagList** out) {
    if (!out)
        return kTagListNoOutput;
    unsigned char url[256];
    TagTargetURLOf(context, url);
    return GetTagListForURL(url, request, showAll, doUpdate, out);
}

MgErr TagListDepot::GetTagListForURL(unsigned char const* targetURL, CompatibilityTagInfo const& request,
                                     int32_t showAll, int32_t doUpdate, TagList** out) {
    if (!out)
        return kTagListNoOutput;
    int32_t created = 0;
    TagList* const list = FindTagList(request, 1, targetURL, &created);
    *out = list;
    if (!list)
        return kTagListNoList;
    bool refresh = false;
    int32_t changed = 0;
    {
        TagRightsLock const lock;
        // The age test is strict: a list updated at 1000 is refreshed from 1501, not at 1500. A
        // new list is refreshed even without doUpdate, as its master has not been filled yet.
        refresh = (doUpdate && MillisecCmp(MilliSecs(), list->LastUpdate() + kTagRefreshMs) > 0) || created ||
                  (doUpdate && SessionsChangedFor(request.kind));
    }
    if (refresh) {
        changed = list->Master_Update(request);
        if (changed) {
            TagRightsLock const lock;
            // Once master has changed, views handed out before no longer count, so each filter is
            // new again.
            list->ServedFilters().Clear();
        }
    }
    MgErr result = mgNoErr;
    {
        TagRightsLock const lock;
        // AddIfNew also records the request, so the same filter gets kTagListNothingNew next time,
        // with the view left as it is, until master changes.
        if (!list->ServedFilters().AddIfNew(request)) {
            result = kTagListNothingNew;
        } else if (changed || list->Filter_UpdateNeeded(request, showAll)) {
            list->Filter_Build(request, showAll);
        }
        if (refresh)
            list->SetLastUpdate(MilliSecs());
    }
    return result;
}

void TagListDepot::MarkIPForUpdate(unsigned char const* address, int32_t id) {
    TagRightsLock const lock;
    for (auto const& list : m_lists)
        list->MarkIPForUpdate(address, id);
}
