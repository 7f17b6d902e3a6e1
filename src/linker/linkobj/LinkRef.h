// A link reference: an edge of the link graph. It is held by one link
// object (its refer) and names what it needs by identity; once patched it
// also points at the link object of that identity (its refee), in whose
// m_refdBy it then stands. Every live reference sits in the hash bucket of
// its identity and in its refer's m_refs.
//
// Whoever creates a reference calls CompleteCreation once. Each class keeps
// its refee itself (GetRefee); PatchCore of the base keeps the refee's
// m_refdBy in step. References are owned by their refer and leave through
// RemoveRecurse or RemoveNoRecurse. Everything here runs on the
// user-interface thread.
#pragma once

#include <cstdint>

#include "linker/base/LinkLists.h"
#include "linker/linkobj/LinkGraphChanges.h"
#include "linker/linkobj/LinkRefIterator.h"
#include "manager/report/MgErr.h"
#include "vi/LinkIdentity.h"

class LinkObj;
class LinkRefSaveInfo;
class LoadState;
class ZBContext;
struct Path_t;

// Bits of a reference's flag word.
inline constexpr uint32_t kLinkRefBad = 0x8;               // the refee reported link errors
inline constexpr uint32_t kLinkRefExpectsRefee = 0x10;     // a load was tried or a refee patched in
inline constexpr uint32_t kLinkRefIncomplete = 0x20;       // creation not completed
inline constexpr uint32_t kLinkRefPreflightMark = 0x40;    // handled by the rename preflight
inline constexpr uint32_t kLinkRefRepropMark = 0x80;       // bad-state re-propagation under way
inline constexpr uint32_t kLinkRefPatchInProgress = 0x100;
inline constexpr uint32_t kLinkRefRemoving = 0x200;

// Answers of LinkObjMatch.
enum LinkRefMatch : int32_t { kLinkRefNoMatch = 0, kLinkRefMatches = 1, kLinkRefWeakMatch = 2 };

class LinkRef {
public:
    LinkRef(LinkRef const&) = delete;
    LinkRef& operator=(LinkRef const&) = delete;

    // The virtual operations, in slot order.
    // True only for 'BASE'.
    virtual bool InheritsFrom(uint32_t code) const;
    virtual bool Is(uint32_t code) const;
    virtual uint32_t GetType() const = 0;
    // The refee's qualified name when one is bound, else the stored one's.
    virtual unsigned char const* Name() const;
    virtual unsigned char const* SimpleName() const;
    // The refee's path when one is bound, else the stored identity's.
    virtual Path_t** GetPath() const;
    virtual LinkIdentity const& Identity() const;
    // Asks the refee (the given one, else GetRefee()) for its link errors and
    // sets or clears bit 0x8; without any refee reports and sets it. 1 when
    // the bit is set.
    virtual int32_t CheckLinkErrs(LinkObj* refee);
    virtual LinkObj* GetRefer() const = 0;
    virtual LinkObj* GetRefee() const = 0;
    // Bit 0x10 set and no refee bound.
    virtual bool PatchStatusBad() const;
    virtual LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const = 0;
    // Brings the refee into memory once (bit 0x10) through
    // LoadRefeeInternal; 7 and 43 leave the reference unresolved and give 0.
    virtual MgErr LoadRefee(LoadState* ls);
    // Replaces the identity (moving buckets when the hash changes); without
    // a refee bit 0x10 is cleared, so that the next LoadRefee tries again.
    virtual MgErr UpdateNameCore(LinkIdentity const& newIdent, int32_t follow);
    virtual bool DoesBadRefeeCauseBadRefer() const;
    virtual MgErr UpdateNamePreflightRef(LoadState* ls);
    // Unpatch, leave the bucket and the refer, delete; with recursion the
    // refee is protected meanwhile and purged afterwards. 0.
    virtual MgErr RemoveRecurse();
    virtual MgErr RemoveNoRecurse();
    // 1 for the same identity (also through a replacement of the load),
    // 2 for the same simple name and path of an unqualified name, else 0.
    virtual int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const;
    // Leaves the old refee's m_refdBy; with a new refee takes over its
    // identity and joins its m_refdBy. Subclasses store the refee. 0.
    virtual MgErr PatchCore(LinkObj* refee);
    virtual MgErr RefeeChanged() = 0;
    // Removes the duplicate (its RemoveNoRecurse) and answers that.
    virtual MgErr MergeRef(LinkRef* duplicate);
    virtual bool ConsentsToPurgeRefee() const;
    // Told when the context goes away; nonzero when the reference changed.
    virtual int32_t ContextBeingDestroyed(ZBContext const* context);
    // Reports a reference never completed. A reference deleted without
    // removal also leaves its bucket, its refer and its refee.
    virtual ~LinkRef();
    virtual MgErr CompleteCreationHead(LoadState* ls, int32_t load);
    // Resolves the reference and, when load is nonzero, loads its refee; a
    // load error is reported, not passed on. 0.
    virtual MgErr CompleteCreationTail(LoadState* ls, int32_t load);
    // Patches the reference to the object of its bucket that matches (the
    // last weak match unless one matches exactly). 0.
    virtual MgErr Resolve(LoadState* ls);
    virtual MgErr LoadRefeeInternal(LoadState* ls) = 0;

    // 2 for null; else the head and, when it gives 0, the tail.
    static MgErr CompleteCreation(LinkRef* ref, LoadState* ls, int32_t load);
    // PatchCore with the good and bad bookkeeping of the refer and the
    // refees around it; null unpatches.
    MgErr Patch(LinkObj* refee);
    // UpdateNameCore, then, without a refee, Resolve under a load state of
    // the new identity.
    MgErr UpdateNameAndResolve(LinkIdentity const& newIdent, int32_t follow);

    uint32_t Flags() const { return m_flags; }
    void SetFlags(uint32_t flags) {
        if (flags & ~m_flags)
            NoteLinkGraphChange();
        m_flags |= flags;
    }
    void ClearFlags(uint32_t flags) {
        if (flags & m_flags)
            NoteLinkGraphChange();
        m_flags &= ~flags;
    }
    // Clears the bits in every reference of the hash table.
    static void ClearFlagsInAll(uint32_t flags);
    // ContextBeingDestroyed of every reference whose identity is in the
    // context (the context layer's hook).
    static void TellContextBeingDestroyed(ZBContext* context);

protected:
    // Stores the identity of what is needed (a relative path of more than
    // one component made absolute against the refer's path), enters the
    // bucket and the refer's m_refs; the flag word starts as 0x20.
    LinkRef(LinkIdentity const& refee, LinkObj* refer);

    LinkObj* Refer() const { return m_refer; }

private:
    void AddToBucket();
    void RemoveFromBucket();
    // Moves to the bucket of the identity when its hash differs.
    void TakeIdentity(LinkIdentity const& id);
    void MakePathAbsolute();
    MgErr Remove(int32_t recurse);

    LinkObj* m_refer;
    LinkIdentity m_identity;
    uint32_t m_flags = kLinkRefIncomplete;
    // The object whose m_refdBy holds this reference; null while waiting.
    LinkObj* m_linkedRefee = nullptr;
    // Entered in the bucket of its identity's hash.
    bool m_inBucket = false;
};
