/*
 * Keeps a sorted list of command prototypes and runs a command by name on a clone, so what a run
 * writes into the command object, such as m_caller, stays out of the registry. IntCmds::Initialize
 * must come first, because RegisterAction refuses a holder without a map; Uninitialize deletes the
 * map with its prototypes. Lookup, insertion and removal share one ordering, and a name not found
 * runs a NULLAction. Nothing here takes a lock, so all calls belong on one thread.
 */
#include "editor/debug/DebugCommands.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

IntCmds gZBCmds;

namespace {

constexpr char kModule[] = "editor/DebugCommands";

// Whatever the module still holds when it is unloaded.
struct LeakCheck {
    // Only reports, and frees nothing. Uninitialize sets m_map to null, which keeps this silent.
    ~LeakCheck() {
        if (gZBCmds.m_map)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "IntCmds::Uninitialize was not called. You leaked!";
    }
} s_leakCheck;

}  // namespace

char const* CmdAction::Help() const {
    return "No help available for this command";
}

MgErr NULLAction::DoAction(ZbVariant*, ZbVariant**) {
    return mgNotSupported;
}

CmdAction* NULLAction::Clone() const {
    return new (std::nothrow) NULLAction(*this);
}

char const* NULLAction::Help() const {
    return "";
}

ActionsMap::ActionsMap() {
    try {
        // Leaves room for the twelve built-in commands without reallocating; more still fit, as
        // Slot lets the vector grow.
        m_elements.reserve(16);
    } catch (std::bad_alloc const&) {
        throw ZBExcept(mFullErr, "Could not allocate ActionsMap list", __FILE__, __LINE__);
    }
}

ActionsMap::~ActionsMap() {
    for (Element const& e : m_elements)
        delete e.action;
}

int32_t ActionsMap::ActionCompareProc(char const* a, char const* b) {
    for (;; ++a, ++b) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // above 127 can be. "Help" equals "HELP", while "Help" against "Helper" stops at NUL
        // against 'e' and gives -101.
        int const ca = std::tolower(static_cast<unsigned char>(*a));
        int const cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || !ca)
            return ca - cb;
    }
}

// Gives the first element not below the name, which is either the match or the place to insert it.
// The binary search relies on the list staying sorted.
ActionsMap::Iterator ActionsMap::LowerBound(char const* name) {
    return std::lower_bound(m_elements.begin(), m_elements.end(), name, [](Element const& e, char const* n) {
        return ActionCompareProc(e.name, n) < 0;
    });
}

ActionsMap::Iterator ActionsMap::find(char const* name) {
    Iterator const at = LowerBound(name);
    return at != end() && ActionCompareProc(at->name, name) == 0 ? at : end();
}

ActionsMap::Element& ActionsMap::Slot(char const* name) {
    Iterator const at = LowerBound(name);
    if (at != end() && ActionCompareProc(at->name, name) == 0)
        return *at;
    try {
        // Only the pointer is stored, so the name must outlive the element. The returned reference
        // lasts until the next insertion or removal.
        return *m_elements.insert(at, Element{name, nullptr});
    } catch (std::bad_alloc const&) {
        throw ZBExcept(mFullErr, "could not insert into list", __FILE__, __LINE__);
    }
}

void ActionsMap::Remove(Iterator at) {
    delete at->action;
    m_elements.erase(at);
}

MgErr IntCmds::Initialize(IntCmds* holder) {
    if (holder->m_map)
        return mgNoErr;
    std::unique_ptr<ActionsMap> map(new (std::nothrow) ActionsMap);
    if (!map)
        throw ZBExcept(mFullErr, "Could not allocate ActionsMap list", __FILE__, __LINE__);
    // The map is set before the commands are registered, since RegisterAction and the help command
    // both read it from the holder.
    holder->m_map = map.release();
    RegisterDebugCommands(holder);
    return mgNoErr;
}

MgErr IntCmds::Uninitialize(IntCmds* holder) {
    delete holder->m_map;
    holder->m_map = nullptr;
    return mgNoErr;
}

MgErr RegisterAction(IntCmds* holder, char const* name, CmdAction const& prototype) {
    if (!name) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Name is null";
        return mgNoErr;
    }
    if (!holder || !holder->m_map)
        return mgArgErr;
    // Cloning comes before Slot and the delete, so a failed clone leaves the registry unchanged,
    // and the prototype may even be the action being replaced.
    std::unique_ptr<CmdAction> clone(prototype.Clone());
    if (!clone)
        return mFullErr;
    ActionsMap::Element& slot = holder->m_map->Slot(name);
    delete slot.action;
    slot.action = clone.release();
    return mgNoErr;
}

void UnregisterAction(ActionsMap* map, char const* name) {
    if (!name) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Unregsiter action name is null";
        return;
    }
    if (!map)
        return;
    auto const found = map->find(name);
    if (found != map->end())
        map->Remove(found);
}

void GetNamedAction(ActionsMap* map, char const* name, CmdAction** holder) {
    if (!name || !holder) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "GetNamedAction. inName or inHolder is NULL";
        return;
    }
    CmdAction* action = nullptr;
    // The default iterator is only a placeholder: the test of map below keeps it from being
    // compared.
    auto const found = map ? map->find(name) : ActionsMap::Iterator{};
    if (map && found != map->end() && found->action)
        action = found->action->Clone();
    else
        action = new (std::nothrow) NULLAction;
    // *holder must be null or an object from new, as it is deleted here. Without memory it ends up
    // null.
    if (*holder != action)
        delete *holder;
    *holder = action;
}

MgErr ExecuteNamedAction(IntCmds* registry, char const* name, ZbVariant* param, ZbVariant** result,
                         int32_t caller) {
    if (!name)
        return mgArgErr;
    CmdAction* held = nullptr;
    GetNamedAction(registry ? registry->m_map : nullptr, name, &held);
    std::unique_ptr<CmdAction> action(held);
    if (!action)
        return mFullErr;
    action->m_caller = caller;
    return action->DoAction(param, result);
}
