/*
 * Asks the installed library hook whether the caller may reach the VI, and falls back on the VI's
 * qualified name when there is no library, no hook or a negative answer.
 */
#include "editor/vistate/LibraryAccess.h"

#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

bool VINotInAccessScope(VirtualInstrument const* caller, VirtualInstrument const* vi) {
    // What cannot be checked is kept out.
    if (!vi)
        return true;
    if (ZBLibrary* const library = vi->GetOwningLibrary()) {
        LinkIdentity const& callerId = caller ? caller->Identity() : LinkIdentity::GetEmptyLinkIdentity();
        auto const ask = gVILinkHooks.libraryItemInScope.load();
        int32_t const answer = ask ? ask(library, vi->Identity(), callerId) : -1;
        // A negative answer means undecided, so only 0 (out of scope) and positive values (in
        // scope) end here.
        if (answer >= 0)
            return answer == 0;
    }
    return vi->SourceOrSelf()->Identity().GetName().Count() > 1;
}
