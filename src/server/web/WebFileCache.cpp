/*
 * Remembers, in the order stored, which file each name was found to be. A lookup compares the
 * file's present status with the stored one and drops an entry that differs; a store replaces the
 * name's entry and evicts the front one when full. Callers only borrow the path handle.
 */
#include "server/web/WebFileCache.h"

#include <deque>
#include <string>

#include "manager/path/PathManager.h"
#include "manager/time/TimeManager.h"
#include "platform/PlatformFiles.h"

namespace {

struct Entry {
    std::string name;
    Path_t** real = nullptr;
    PlatformFileStatus status;
};

std::deque<Entry> gEntries;

bool SameFile(PlatformFileStatus const& a, PlatformFileStatus const& b) {
    return a.isRegular && b.isRegular && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modTime == b.modTime && a.changeTime == b.changeTime;
}

void Fill(Entry const& e, WebCachedFile* out) {
    out->real = e.real;
    out->size = e.status.size;
    out->modSecs = SystemToEngineSeconds(e.status.modTime);
}

void Drop(std::deque<Entry>::iterator at) {
    // Entry has no destructor, so its handle is freed here. The iterator is invalid afterwards,
    // which is why callers leave their loops.
    FDestroyPath(&at->real);
    gEntries.erase(at);
}

}  // namespace

bool WebFileCacheLookUp(char const* name, WebCachedFile* out) {
    for (auto at = gEntries.begin(); at != gEntries.end(); ++at) {
        if (at->name != name)
            continue;
        PlatformFileStatus now;
        if (PlatformGetStatus(name, &now) != 0 || !SameFile(now, at->status)) {
            Drop(at);
            return false;
        }
        Fill(*at, out);
        return true;
    }
    return false;
}

MgErr WebFileCacheStore(char const* name, Path_t** real, WebCachedFile* out) {
    Entry e;
    e.name = name;
    if (PlatformGetStatus(name, &e.status) != 0 || !e.status.isRegular)
        return fnfErr;
    e.real = real;
    // Puts a copy in e.real, so the caller keeps its own handle.
    if (FPathToPath(&e.real) != mgNoErr)
        return mFullErr;
    for (auto at = gEntries.begin(); at != gEntries.end(); ++at) {
        if (at->name == name) {
            Drop(at);
            break;
        }
    }
    // At 32 entries the front one goes, making room for the new one.
    if (static_cast<int32_t>(gEntries.size()) >= kWebFileCacheEntries)
        Drop(gEntries.begin());
    gEntries.push_back(e);
    Fill(gEntries.back(), out);
    return mgNoErr;
}

void WebFileCacheClear() {
    while (!gEntries.empty())
        Drop(gEntries.begin());
}
