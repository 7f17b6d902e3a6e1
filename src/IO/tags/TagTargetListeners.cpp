#include "IO/tags/TagTargetListeners.h"

#include <algorithm>
#include <new>
#include <vector>

#include "IO/tags/TagRights.h"
#include "manager/report/MgErr.h"

namespace {

struct Entry {
    TagTargetListener listener;
    void* user;
    bool operator==(Entry const& other) const { return listener == other.listener && user == other.user; }
};

std::vector<Entry>& Listeners() {
    static std::vector<Entry> s_listeners;
    return s_listeners;
}

}  // namespace

int32_t RegisterTagTargetListener(TagTargetListener listener, void* user) {
    if (!listener)
        return mgArgErr;
    TagRightsLock const lock;
    std::vector<Entry>& all = Listeners();
    Entry const entry{listener, user};
    if (std::find(all.begin(), all.end(), entry) != all.end())
        return mgNoErr;
    try {
        all.push_back(entry);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

void UnRegisterTagTargetListener(TagTargetListener listener, void* user) {
    TagRightsLock const lock;
    std::vector<Entry>& all = Listeners();
    all.erase(std::remove(all.begin(), all.end(), Entry{listener, user}), all.end());
}

void NotifyTagTargetState(unsigned char const* url, int32_t state) {
    TagRightsLock const lock;
    std::vector<Entry> const& all = Listeners();
    for (size_t i = 0; i < all.size(); ++i) {
        Entry const e = all[i];
        e.listener(e.user, url, state);
    }
}
