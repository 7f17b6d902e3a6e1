// A link reference: an edge of the link graph. It is held by one link
// object (its refer) and names what it needs by identity; once patched it
// also points at the link object of that identity (its refee), in whose
// m_refdBy it then stands. Every live reference sits in the hash bucket of
// its identity and in its refer's m_refs.
//
// Whoever creates a reference calls CompleteCreation once. Each class keeps
// its refee itself (GetRefee); PatchCore of the base keeps the refee's
// m_refdBy in step.
#pragma once

#include <cstdint>

#include "linker/core/LinkLists.h"
#include "manager/report/MgErr.h"
#include "vi/LinkIdentity.h"

class LinkObj;
class LinkRefSaveInfo;
class LoadState;
class ZBContext;
struct Path_t;

// Bits of a reference's flag word.
inline constexpr uint32_t kLinkRefBad = 0x8;              // the reference itself is bad
inline constexpr uint32_t kLinkRefExpectsRefee = 0x10;
inline constexpr uint32_t kLinkRefIncomplete = 0x20;      // creation not completed
inline constexpr uint32_t kLinkRefPreflightMark = 0x40;   // handled by the rename preflight
inline constexpr uint32_t kLinkRefRepropMark = 0x80;
inline constexpr uint32_t kLinkRefPassMark = 0x100;
inline constexpr uint32_t kLinkRefRemoving = 0x200;

class LinkRef {
public:
    LinkRef(LinkRef const&) = delete;
    LinkRef& operator=(LinkRef const&) = delete;

    // The virtual operations, in slot order.
    // True only for 'BASE'.
    virtual bool InheritsFrom(uint32_t code) const;
    virtual bool Is(uint32_t code) const;
    virtual uint32_t GetType() const = 0;
    virtual unsigned char const* Name() const;
    virtual unsigned char const* SimpleName() const;
    virtual Path_t** GetPath() const;
    virtual LinkIdentity const& Identity() const;
    // Asks the refee (the given one, else GetRefee()) for its link errors and
    // sets or clears bit 0x8; without any refee reports and sets it. 1 when
    // the bit is set.
    virtual int32_t CheckLinkErrs(LinkObj* refee);
    virtual LinkObj* GetRefer() const = 0;
    virtual LinkObj* GetRefee() const = 0;
    // Expects a refee and has none.
    virtual bool PatchStatusBad() const;
    virtual LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const = 0;
    // Brings the refee into memory (LoadRefeeInternal).
    virtual MgErr LoadRefee(LoadState* ls);
    // Replaces the identity (moving buckets when the hash changes); without
    // a refee the reference stops expecting one.
    virtual MgErr UpdateNameCore(LinkIdentity const& newIdent, int32_t follow);
    virtual bool DoesBadRefeeCauseBadRefer() const;
    virtual MgErr UpdateNamePreflightRef(LoadState* ls);
    // Unpatch, unregister, delete; with recursion the refee is protected
    // meanwhile and purged afterwards. 0.
    virtual MgErr RemoveRecurse();
    virtual MgErr RemoveNoRecurse();
    // The candidate's identity equals the reference's.
    virtual bool LinkObjMatch(LinkObj* candidate, LoadState* ls) const;
    // Leaves the old refee's m_refdBy; with a new refee takes over its
    // identity and joins its m_refdBy. Subclasses store the refee. 0.
    virtual MgErr PatchCore(LinkObj* refee);
    virtual MgErr RefeeChanged() = 0;
    // Removes the duplicate (its RemoveNoRecurse).
    virtual MgErr MergeRef(LinkRef* duplicate);
    virtual bool ConsentsToPurgeRefee() const;
    virtual void ContextBeingDestroyed(ZBContext const* context);
    // Reports a reference never completed; leaves its bucket, its refer's
    // m_refs and the m_refdBy of the refee it was patched to.
    virtual ~LinkRef();
    virtual MgErr CompleteCreationHead(LoadState* ls, int32_t load);
    // Resolves the reference and, when load is nonzero and it is still
    // waiting, loads its refee: that error, reported, is the result.
    virtual MgErr CompleteCreationTail(LoadState* ls, int32_t load);
    // Patches the reference to the first loaded object it matches. 0.
    virtual MgErr Resolve(LoadState* ls);
    virtual MgErr LoadRefeeInternal(LoadState* ls) = 0;

    // 2 for null; else the head and, when it gives 0, the tail.
    static MgErr CompleteCreation(LinkRef* ref, LoadState* ls, int32_t load);
    // PatchCore with the referrer's good and bad state recalculated around
    // the change; null unpatches.
    MgErr Patch(LinkObj* refee);
    // UpdateNameCore, then, without a refee, Resolve again.
    MgErr UpdateNameAndResolve(LinkIdentity const& newIdent, int32_t follow);

    uint32_t Flags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags |= flags; }
    void ClearFlags(uint32_t flags) { m_flags &= ~flags; }
    // Clears the bits in every reference of the hash table.
    static void ClearFlagsInAll(uint32_t flags);

protected:
    // Stores the identity of what is needed, enters the bucket and the
    // refer's m_refs; the flag word starts as 0x20 (incomplete).
    LinkRef(LinkIdentity const& refee, LinkObj* refer);

    LinkObj* Refer() const { return m_refer; }

private:
    MgErr Register();
    void Unregister();
    // Moves to the bucket of the identity when its hash differs.
    void TakeIdentity(LinkIdentity const& id);
    MgErr Remove(bool recurse);

    LinkObj* m_refer;
    LinkIdentity m_identity;
    uint32_t m_flags = kLinkRefIncomplete;
    // The object whose m_refdBy holds this reference; null while waiting.
    LinkObj* m_linkedRefee = nullptr;
};

// Walks a reference list, keeping the references that accept the filter.
class LinkRefIterator {
public:
    LinkRefIterator(LinkRefList const& list, uint32_t filter);

    bool NotDone() const { return m_index < m_list.Size(); }
    LinkRef* Current() const { return NotDone() ? m_list[m_index] : nullptr; }
    void Increment();

private:
    LinkRefList const& m_list;
    uint32_t m_filter;
    int32_t m_index = -1;
};
