/*
 * Remembers two results of earlier graph walks so that later steps can skip repeating them: which
 * bad objects are already consistent, and how many paths the last started object had to each of
 * them. Both records live in function-local statics and are keyed by object address. They are
 * believed only while gLinkGraphChanges equals the count stored with them, so a change of that
 * count outdates both at once without anyone clearing them.
 */
#include "linker/linkobj/LinkObjReproShortcut.h"

#include "linker/linkobj/LinkGraphChanges.h"

namespace {

// The graph change count at which each bad object was last known consistent.
struct Consistent {
    uint64_t at = ~uint64_t(0);
    std::unordered_map<LinkObj const*, uint64_t> since;
};

Consistent& Known() {
    static Consistent s_known;
    return s_known;
}

struct StartRecord {
    LinkObj const* obj = nullptr;
    bool done = false;
    uint64_t at = 0;
    std::unordered_map<LinkObj const*, std::size_t> paths;
};

StartRecord& LastStart() {
    static StartRecord s_start;
    return s_start;
}

}  // namespace

bool LinkObjReproShortcut::IsConsistent(LinkObj const* bad) {
    Consistent const& known = Known();
    if (known.at != gLinkGraphChanges)
        return false;
    auto const it = known.since.find(bad);
    return it != known.since.end() && it->second == gLinkGraphChanges;
}

void LinkObjReproShortcut::NoteRepropagated(LinkObj const* bad, uint64_t since) {
    // A count that moved during the walk means its result may already be outdated: begun at 12 and
    // ended at 13, nothing is recorded.
    if (since != gLinkGraphChanges)
        return;
    Consistent& known = Known();
    // Entries of an older count are worthless (and may name freed objects).
    if (known.at != gLinkGraphChanges) {
        known.since.clear();
        known.at = gLinkGraphChanges;
    }
    known.since[bad] = gLinkGraphChanges;
}

void LinkObjReproShortcut::BeginStart(LinkObj const* obj) {
    StartRecord& start = LastStart();
    start.obj = obj;
    start.done = false;
    start.paths.clear();
}

void LinkObjReproShortcut::NoteStartPaths(LinkObj const* obj, LinkObj const* bad, std::size_t paths) {
    StartRecord& start = LastStart();
    // Only the start step that is still open may add paths. If another object's BeginStart took
    // over the record, later notes and the EndStart of the first object are ignored.
    if (start.obj == obj && !start.done)
        start.paths[bad] = paths;
}

void LinkObjReproShortcut::EndStart(LinkObj const* obj) {
    StartRecord& start = LastStart();
    if (start.obj != obj)
        return;
    start.done = true;
    // Stamped at the end, so changes made during the start step itself do not outdate its paths.
    start.at = gLinkGraphChanges;
}

std::size_t LinkObjReproShortcut::TakeStartPaths(LinkObj const* obj, LinkObj const* bad) {
    StartRecord& start = LastStart();
    if (start.obj != obj || !start.done || start.at != gLinkGraphChanges)
        return 0;
    auto const it = start.paths.find(bad);
    if (it == start.paths.end())
        return 0;
    std::size_t const paths = it->second;
    start.paths.erase(it);
    return paths;
}
