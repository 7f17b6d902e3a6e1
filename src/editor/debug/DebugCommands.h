// The registry of the engine's internal debug commands: named prototypes
// that each run clones, a command taking a parameter variant and giving a
// result variant. Built and freed with the application server, on the
// user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/report/MgErr.h"

class ZbVariant;

class CmdAction {
public:
    virtual ~CmdAction() = default;
    virtual MgErr DoAction(ZbVariant* param, ZbVariant** result) = 0;
    virtual CmdAction* Clone() const = 0;
    // A format of the engine's printf.
    virtual char const* Help() const;

    // The fifth argument of ExecuteNamedAction.
    int32_t m_caller = 0;
};

// The command of a name that is not registered: 53.
class NULLAction final : public CmdAction {
public:
    MgErr DoAction(ZbVariant* param, ZbVariant** result) override;
    CmdAction* Clone() const override;
    char const* Help() const override;
};

// Names with their prototypes, which the map owns, kept in the order of the
// names compared ignoring case (the order the help lists them in); a name
// equal to a registered one ignoring case finds it.
class ActionsMap {
public:
    struct Element {
        char const* name;
        CmdAction* action;
    };
    using Iterator = std::vector<Element>::iterator;

    // Throws ZBExcept (2, "Could not allocate ActionsMap list") without memory.
    ActionsMap();
    ~ActionsMap();
    ActionsMap(ActionsMap const&) = delete;
    ActionsMap& operator=(ActionsMap const&) = delete;

    Iterator begin() { return m_elements.begin(); }
    Iterator end() { return m_elements.end(); }
    Iterator find(char const* name);
    // The element of the name, inserted in its place with no action when
    // missing; throws ZBExcept ("could not insert into list") when that fails.
    Element& Slot(char const* name);
    void Remove(Iterator at);

    static int32_t ActionCompareProc(char const* a, char const* b);

private:
    Iterator LowerBound(char const* name);
    std::vector<Element> m_elements;
};

struct IntCmds {
    ActionsMap* m_map = nullptr;

    // The map with the twelve commands; 0. Throws ZBExcept without memory.
    static MgErr Initialize(IntCmds* holder);
    // The map and every prototype deleted; 0.
    static MgErr Uninitialize(IntCmds* holder);
};

extern IntCmds gZBCmds;

// A clone of the prototype under the name (one there before is deleted); 0.
MgErr RegisterAction(IntCmds* holder, char const* name, CmdAction const& prototype);
void UnregisterAction(ActionsMap* map, char const* name);
// A clone of the named command, else a new NULLAction, into *holder; what
// it held before is deleted.
void GetNamedAction(ActionsMap* map, char const* name, CmdAction** holder);
// The named command's DoAction on a fresh clone; 1 for a null name.
MgErr ExecuteNamedAction(IntCmds* registry, char const* name, ZbVariant* param, ZbVariant** result,
                         int32_t caller);

// The twelve commands into the registry, in their order.
void RegisterDebugCommands(IntCmds* holder);
