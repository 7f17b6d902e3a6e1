/*
 * Keeps one class of the object manager: its identity and names, counted links to its parents, and
 * its events in name order. Event searches and visitor walks recurse through the parent links,
 * while the visibility query follows the first link alone. No lock is taken here, so callers that
 * share a class between threads must hold the manager's class lock.
 */
#include "objmgr/core/OMClass.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "objmgr/core/OMLookupCache.h"

namespace {

// The text as a Pascal string (at most 255 bytes); the empty string for null.
void ToPStr(char const* text, unsigned char (&out)[256]) {
    size_t const n = text ? std::min<size_t>(std::strlen(text), 255) : 0;
    out[0] = static_cast<unsigned char>(n);
    if (n)
        std::memcpy(out + 1, text, n);
}

}  // namespace

OMParent::OMParent(OMClass* parent, int32_t flags) : m_parent(parent), m_flags(flags) {
    if (m_parent)
        m_parent->AddRef();
}

OMParent::~OMParent() {
    if (m_parent)
        m_parent->Release();
}

OMClass::~OMClass() = default;

MgErr OMClass::SetInfo(TDROMId const& id, char const* a, char const* b, char const* c) {
    // The old name goes before the new one is built, so a failure returns 2 with the new id stored
    // and no name.
    m_name.reset();
    m_id = id;
    // Look-ups remembered for the old id end.
    OMLookupCache::Changed();
    unsigned char pa[256], pb[256], pc[256];
    ToPStr(a, pa);
    ToPStr(b, pb);
    ToPStr(c, pc);
    try {
        m_name = std::make_unique<OMName>(pb, pa, pc);
    } catch (...) {
        return mFullErr;
    }
    return mgNoErr;
}

bool OMClass::Equals(TDROMId const& id) const {
    return id.HasRIDo() && id.RIDoCmp(m_id) == 0;
}

OMClass* OMClass::LowestVisibleAncestor() const {
    OMParent const* const first = ParentList().Get(0);
    OMClass* const parent = first ? first->Parent() : nullptr;
    if (!parent)
        return nullptr;
    return parent->IsClassVisible() ? parent : parent->LowestVisibleAncestor();
}

bool OMClass::NameIs(ConstPStr s) const {
    ConstPStr const mine = GetName();
    return mine && s && PStrCaseEqual(mine, s);
}

MgErr OMClass::AddEvent(OMEvent* event) {
    if (!event)
        return mgArgErr;
    static unsigned char const kEmpty[1] = {0};
    ConstPStr const name = event->Name() ? event->Name() : kEmpty;
    int32_t at = 0;
    for (OMEvent* e : m_events) {
        // Stopping only at a strictly greater name puts an equal one after those already there:
        // adding b to a, B, c stops at c with at = 2.
        if (PStrCaseCmp(e->Name() ? e->Name() : kEmpty, name) > 0)
            break;
        ++at;
    }
    return m_events.Insert(event, at);
}

OMEvent* OMClass::FindEvent(int32_t code) const {
    // Parents are searched depth first before the class's own events, so an inherited event wins
    // over one of the same code here.
    for (OMParent* link : ParentList()) {
        if (link->Flags() != 0 || !link->Parent())
            continue;
        if (OMEvent* e = link->Parent()->FindEvent(code))
            return e;
    }
    for (OMEvent* e : EventList())
        if (e->Code() == code)
            return e;
    return nullptr;
}

int32_t OMClass::Walk(OMClassVisitor& visitor) {
    int32_t result = visitor.Enter(this);
    if (result) {
        OMRefList<OMParent*> const& links = ParentList();
        // Parents are taken last to first, and the first zero ends the walk; a null parent counts
        // as zero. Leave still runs then, so it pairs with each Enter.
        for (int32_t i = links.Count() - 1; i >= 0; --i) {
            OMClass* const parent = links.Get(i)->Parent();
            result = parent ? parent->Walk(visitor) : 0;
            if (!result)
                break;
        }
    }
    visitor.Leave(this, result);
    return result;
}

MgErr OMClass::AppendParent(OMClass* parent, int32_t flags) {
    OMRefHolder<OMParent> const link(new (std::nothrow) OMParent(parent, flags));
    return link ? m_parents.Append(link.get()) : mFullErr;
}
