// The classes of a class manager: an object id, three names, flags, links
// to parent classes of the same manager, and events sorted by name. The
// parent and event lists of classes in a manager are read under the
// manager's class lock shared and changed under it held alone.
#pragma once

#include <cstdint>
#include <memory>

#include "objmgr/core/OMEvent.h"
#include "objmgr/core/OMName.h"
#include "objmgr/core/OMRefList.h"
#include "objmgr/core/OMRefType.h"
#include "typedesc/refnum/TDOMIdHandles.h"

class OMClass;

// One link from a child to a parent class; it holds a reference on the
// parent. A nonzero flag word makes event searches skip the link.
class OMParent : public IOMRefType {
public:
    OMParent(OMClass* parent, int32_t flags);
    OMClass* Parent() const { return m_parent; }
    int32_t Flags() const { return m_flags; }

protected:
    ~OMParent() override;

private:
    OMClass* m_parent;
    int32_t m_flags;
};

// Visits a class, then (when enter gives nonzero) its parents.
class OMClassVisitor {
public:
    virtual ~OMClassVisitor() = default;
    virtual int32_t Enter(OMClass* cls) = 0;
    virtual void Leave(OMClass* cls, int32_t result) = 0;
};

class OMClass : public IOMRefType {
public:
    static constexpr int32_t kHiddenFlag = 0x1;
    static constexpr int32_t kFlagBit1 = 0x2;

    OMClass() = default;

    // Replaces the name: first = b, second = a, third = c (a null text is
    // the empty string); stores the id. 2 without memory.
    MgErr SetInfo(TDROMId const& id, char const* a, char const* b, char const* c);
    // The given id compares equal to the class's; a null id never does.
    virtual bool Equals(TDROMId const& id) const;
    virtual bool IsClassVisible() const { return (m_flags & kHiddenFlag) == 0; }
    // The first visible class along the first parents, the class itself not
    // considered; null at a root.
    virtual OMClass* LowestVisibleAncestor() const;
    virtual bool IsClassAvailable() const { return true; }
    virtual OMRefList<OMParent*> const& ParentList() const { return m_parents; }
    virtual OMEventList const& EventList() const { return m_events; }

    // The third name equals s ignoring case.
    bool NameIs(ConstPStr s) const;
    TDROMId const& GetId() const { return m_id; }
    // The third name; null without a name.
    ConstPStr GetName() const { return m_name ? m_name->Third() : nullptr; }
    OMName const* GetNames() const { return m_name.get(); }
    void SetFlags(int32_t flags) { m_flags = flags; }
    int32_t GetFlags() const { return m_flags; }
    bool FlagBit2() const { return (m_flags & 0x4) == 0; }
    bool FlagBit4() const { return (m_flags & 0x10) != 0; }

    // Inserts before the first event whose name is greater ignoring case;
    // 1 for a null event.
    MgErr AddEvent(OMEvent* event);
    // The parents' event of the code first (flagged links skipped), then
    // the class's own; null when none has it.
    OMEvent* FindEvent(int32_t code) const;
    int32_t Walk(OMClassVisitor& visitor);

    // Appends a link to the parent; the list's result. Only the manager,
    // with its class lock held alone.
    MgErr AppendParent(OMClass* parent, int32_t flags);

protected:
    ~OMClass() override;

private:
    TDROMId m_id;
    int32_t m_flags = 0;
    std::unique_ptr<OMName> m_name;
    OMRefList<OMParent*> m_parents;
    OMEventList m_events;
};
