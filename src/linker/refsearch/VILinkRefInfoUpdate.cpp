// The VI information of a VI-to-VI reference recomputed from the VI it
// refers to: a library member's access scope and its library's version, or,
// for a VI of no library with a one-segment name, the VI's own words.

#include "linker/linkclass/VILinkObj.h"
#include "linker/records/VILinkRefInfo.h"
#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

namespace {

// The library's item for the refee, accessible to the refer; without an
// item, in scope exactly when the refee's name has at most one segment.
bool InScope(ZBLibrary* library, VirtualInstrument const* refee, VirtualInstrument const* refer) {
    LinkIdentity const& caller = refer ? refer->Identity() : LinkIdentity::GetEmptyLinkIdentity();
    auto const ask = gVILinkHooks.libraryItemInScope.load();
    int32_t const answer = ask ? ask(library, refee->Identity(), caller) : -1;
    if (answer >= 0)
        return answer != 0;
    return refee->Identity().GetName().Count() <= 1;
}

LibVersion VersionOf(ZBLibrary* library) {
    uint16_t words[4] = {1, 0, 0, 0};
    if (auto const ask = gVILinkHooks.libraryVersion.load())
        ask(library, words);
    return LibVersion{words[0], words[1], words[2], words[3]};
}

}  // namespace

void VILinkRefInfo::Update(VirtualInstrument* refee, VirtualInstrument* refer) {
    if (!refee)
        return;
    bool const wasOut = m_scope == kOutOfScope;
    if (ZBLibrary* const library = refee->GetOwningLibrary()) {
        m_scope = InScope(library, refee, refer) ? kInScope : kOutOfScope;
        m_libVersion = VersionOf(library);
        m_viCode1 = m_viCode2 = 0;
        m_viWord = 0;
    } else {
        VirtualInstrument const* const named = refee->CloneSource() ? refee->CloneSource() : refee;
        if (named->Identity().GetName().Count() > 1)
            return;
        uint32_t const* const words = refee->GetIdWords();
        m_scope = kInScope;
        m_libVersion = LibVersion{};
        m_viCode1 = words[0];
        m_viCode2 = words[1];
        m_viWord = int32_t(words[2]);
    }
    if (refer && wasOut != (m_scope == kOutOfScope))
        MarkVIScopeChanged(refer);
}
