/*
 * Walks a reference list for the next entry of a kind, with the caller's cursor carrying the
 * position between calls.
 */
#include "linker/refsearch/LibraryRefSearch.h"

#include "linker/linkobj/LinkRef.h"

LinkRef* FindRefOfKind(LinkRefList const* refs, uint32_t code, int32_t* cursor) {
    int32_t const count = refs ? refs->Size() : 0;
    // A negative cursor starts at 0.
    int32_t i = cursor && *cursor > 0 ? *cursor : 0;
    for (; i < count; ++i) {
        LinkRef* const ref = (*refs)[i];
        if (ref && ref->InheritsFrom(code)) {
            // A match at index 2 leaves 3, so the next call starts behind it.
            if (cursor)
                *cursor = i + 1;
            return ref;
        }
    }
    if (cursor)
        *cursor = count;
    return nullptr;
}

LinkRef* FindLibraryRef(LinkRefList const* refs, int32_t* cursor) {
    return FindRefOfKind(refs, kLinkRefVIToLib, cursor);
}

LinkRef* FindSubLibraryRef(LinkRefList const* refs, int32_t* cursor) {
    return FindRefOfKind(refs, kLinkRefSubLibToLib, cursor);
}
