// A link object: one node of the link graph (a loaded VI, data space, heap,
// library, external function or library, file, code resource ...), named by
// its identity. The references it holds (its m_refs) name what it needs;
// the resolved references that name it are its m_refdBy.
//
// Every live object sits in the hash bucket of its identity from its
// constructor until removal unregisters it; the destructor does not.
// Whoever creates an object calls CompleteCreation once, after the object
// and the references it holds are built.
//
// The graph takes no lock: every operation runs on the user-interface
// thread, which debug builds check. Only the watcher chain (LinkObjWatcher)
// may be changed from other threads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <span>

#include "linker/base/LinkLists.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkobj/LinkGraphChanges.h"
#include "linker/linkobj/LinkObjErrorReport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "vi/LinkIdentity.h"

class DebugStream;
class LinkObjQueue;
class LinkObjWatcher;
class LoadState;
class ProjectLinkRef;
class ZBDataReader;
class ZBLibrary;
struct Path_t;

class LinkObj {
public:
    // What a rename does with the referrers: 0 detaches them first; 1 makes
    // them follow with a set flag, other values with a clear one.
    enum ReferAction : int32_t { kDetachRefers = 0, kFollowRefers = 1 };

    LinkObj(LinkObj const&) = delete;
    LinkObj& operator=(LinkObj const&) = delete;

    // The virtual operations, in slot order.
    // True only for 'BASE'.
    virtual bool InheritsFrom(uint32_t code) const;
    virtual bool Is(uint32_t code) const;
    virtual uint32_t GetType() const = 0;
    // The identity's qualified Pascal name.
    virtual unsigned char const* Name() const;
    virtual Path_t** GetPath() const;
    virtual LinkIdentity const& Identity() const;
    // 1 with bit 0x8 set when a held reference has no refee or is bad itself;
    // else 0 with it clear.
    virtual int32_t CheckLinkErrs();
    virtual LinkObj* GetRealLinkObj();
    // The object whose good and bad state stands for this one.
    virtual LinkObj* GetRealLinkObjForErrReport();
    virtual ZBLibrary* GetContainingLibrary() const;
    // Asks the close operation to close (closeIt nonzero) or purge the
    // object; 1 when no object of the identity is left afterwards.
    virtual int32_t Purge(int32_t closeIt, int32_t closeArg);
    // The close operation's order: (level x 16) + 7 by the kind of context.
    virtual uint8_t QueuePriority() const;
    virtual bool CloseOpCompare(LinkObj const& other) const;
    virtual MgErr LeakProofAdd();
    virtual MgErr LeakProofRemove();
    virtual bool ShouldDodgeRemoval() const;
    virtual void PrepareToLeaveMemory();
    // Remove(1) and Remove(0).
    virtual MgErr RemoveRecurse();
    virtual MgErr RemoveNoRecurse();
    // The consent protocol of a group that may leave together: marks the
    // object and what it holds without consent, lets each marked one test
    // itself, and clears the mark from those that may not go.
    virtual int32_t BroadcastNeedsRemoveMark(uint64_t mark);
    virtual bool HasConsentToPurge() const;
    virtual int32_t BroadcastNeedsRemoveTestClear();
    virtual int32_t BroadcastNeedsRemoveClear();
    virtual MgErr EnqueueRefees(LinkObjQueue* queue) const;
    // No purge protection and creation completed.
    virtual bool CanBeRemovedAlone() const;
    // CanBeRemovedAlone of this object and of every referrer that keeps it
    // (through a reference that does not consent to its purge).
    virtual bool CanBePurged_Recurse() const;
    virtual LinkRefList const& GetRefs() const;
    virtual LinkRefList const& GetRefdBy() const;
    virtual int32_t TryFixRecursion() const;
    // Clears the rename marks of every link object and link reference.
    virtual void ClearMarksForUpdateNamePreflight();
    virtual void UpdateNamePreamble();
    virtual MgErr UpdateNamePreflight(LoadState* ls);
    // Lets each referrer not yet marked prepare for the rename; true when
    // any did.
    virtual bool UpdateNamePreflight_MainLoop(LoadState* ls);
    // Head, then tail (both always); the first nonzero result.
    virtual MgErr UpdateNameSelf(LinkIdentity const& newIdent, ReferAction action);
    virtual MgErr UpdateNameSelfHead(LinkIdentity const& newIdent, ReferAction action);
    virtual MgErr UpdateNameSelfTail(LinkIdentity const& newIdent, ReferAction action);
    virtual MgErr ProjectLinkAdded(ProjectLinkRef* ref, LoadState* ls);
    virtual MgErr FinishPartialLoad(LoadState* ls);
    virtual void PasswordCacheHasChanged();
    // RefeeChanged of every referrer; the first nonzero result.
    virtual MgErr TellRefersIChanged();
    virtual bool HasWarningsCore() const;
    virtual bool ShouldThisReferAddSubObjsToNeedToRedoSet(LinkRef* ref) const;
    // Whether the object is bad by itself; may name the objects below that
    // make it bad, and sets the self flag. The base: good, flag clear.
    virtual bool SetSelfErrorsCORE(std::set<LinkObj*>* badSubObjs, bool* selfFlag) const;
    virtual MgErr ReactInternallyToPossibleSelfStateChange(LinkObjBadEnum oldState);
    virtual MgErr ReactInternallyToPossibleSubObjStateChange(LinkObj* sub, LinkObjBadEnum state);
    // Passes news about sub to the referrers; the base tells nobody.
    virtual MgErr TellRefersThatSubObjStateChanged(LinkObj* sub, LinkObjBadEnum state);
    virtual MgErr RecalculateSetOfBadSubObjs();
    virtual MgErr LinkMyRef(LinkRef* ref);
    virtual void UnlinkMyRef(LinkRef* ref);
    virtual MgErr LinkRefdBy(LinkRef* ref);
    virtual void UnlinkRefdBy(LinkRef* ref);
    // Reports an object never completed, empties its watchers; does not
    // unregister it or touch its references.
    virtual ~LinkObj();
    // Completes the object and resolves the references it holds.
    virtual MgErr CompleteCreationHead(LoadState* ls);
    // Computes the good and bad state once and resolves the references
    // waiting for this object.
    virtual MgErr CompleteCreationTail(LoadState* ls);
    // Patches every waiting reference of the bucket that this object
    // satisfies; the result is not used.
    virtual MgErr Resolve(LoadState* ls);

    LinkObj const* GetRealLinkObj() const { return const_cast<LinkObj*>(this)->GetRealLinkObj(); }
    LinkObj const* GetRealLinkObjForErrReport() const {
        return const_cast<LinkObj*>(this)->GetRealLinkObjForErrReport();
    }

    // 2 for null; else the head and, when it gives 0, the tail.
    static MgErr CompleteCreation(LinkObj* obj, LoadState* ls);
    // The object make() gives, unless one matching the identity and filter
    // exists (error 1): completed, or removed again when completion fails.
    template <class T, class Make>
    static T* NewUnique(MgErr* err, LinkIdentity const& id, uint32_t filter, LoadState* ls, Make make) {
        MgErr ignored = mgNoErr;
        MgErr& e = err ? *err : ignored;
        e = mgNoErr;
        if (FindInBuckets(id, filter)) {
            e = 1;
            return nullptr;
        }
        T* const obj = make();
        e = CompleteCreation(obj, ls);
        if (e == mgNoErr)
            return obj;
        obj->ClearDynFlags(kLinkObjIncomplete);
        obj->LinkObj::RemoveNoRecurse();
        return nullptr;
    }

    // Enters or leaves the bucket of the identity; every restartable
    // iterator finds its place again afterwards.
    MgErr Register();
    void Unregister();

    // Takes the object out of the graph and deletes it: detaches the
    // referrers, removes the held references (purging their refees after
    // them when recurse is nonzero) and unregisters. 0.
    MgErr Remove(int32_t recurse);
    // Renames the object and its referrers: nothing when the identity and
    // path are the same. The outermost rename runs under a load state and a
    // close operation of its own (unless one is open) and clears the rename
    // marks at its end; a nested one opens neither. Errors are reported and
    // the rename goes on: 0.
    MgErr UpdateName(LinkIdentity const& newIdent, ReferAction action);
    // Reads the link-information block of the object's file (version word
    // of the file) and creates the references it lists, held by this
    // object. 74 for a block that is inconsistent or ends early; the error
    // of a record that fails (references read before it stay).
    MgErr UnFlattenRefs(DSHandle block, uint32_t version, LoadState* ls);
    // One reference record of a block of the object type; 74 when no kind
    // is registered for its code.
    MgErr UnFlattenRef(ZBDataReader* reader, uint32_t objType, uint32_t version, LoadState* ls, uint32_t* code = nullptr);
    // LoadRefee of every held reference, last to first; the first nonzero
    // result.
    MgErr LoadRefees(LoadState* ls);
    // 0 raises a purge protection; nonzero releases one.
    void SetPurgeability(int32_t release);
    uint16_t Purgeability() const { return m_purgeability; }
    bool CanBePurged();

    // Lookups: the first object of the list (or of the identity's bucket)
    // that accepts the filter and matches; null when none.
    // Matching identity (names ignoring case, same context).
    static LinkObj* FindInList(LinkObjList const* list, LinkIdentity const& id, uint32_t filter);
    static LinkObj* FindInBuckets(LinkIdentity const& id, uint32_t filter);
    // As FindInBuckets; a filter of 0 means 'BASE'.
    static LinkObj* FindLinkObj(LinkIdentity const& id, uint32_t filter);
    // Name segments equal ignoring case (or exactly), in any context.
    static LinkObj* FindInListByNameNoCase(LinkObjList const* list, LinkIdentity const& id, uint32_t filter);
    static LinkObj* FindInBucketsByNameNoCase(LinkIdentity const& id, uint32_t filter);
    static LinkObj* FindInBucketsByName(LinkIdentity const& id, uint32_t filter);
    // By the identity's path when it has one; otherwise by simple name
    // (ignoring case) among objects without a path. anyContext 0 keeps to
    // the identity's context. With a found list every match is appended
    // (the insertion error in *err stops it) and the result is null.
    static LinkObj* FindInListByFile(LinkObjList const* list, LinkIdentity const& id, uint32_t filter,
                                     int32_t anyContext, LinkObjList* found, MgErr* err);
    static LinkObj* FindInListByFileSameContext(LinkObjList const* list, LinkIdentity const& id, uint32_t filter);
    static LinkObj* FindInBucketsByFile(LinkIdentity const& id, uint32_t filter);
    static LinkObj* FindInBucketsByFileSameContext(LinkIdentity const& id, uint32_t filter);
    // Every match of FindInBucketsByFile appended to found; the insertion
    // error, or 0.
    static MgErr FindAllInBucketsByFile(LinkIdentity const& id, uint32_t filter, LinkObjList* found);

    // Dynamic flags. AllocDynFlag hands out the lowest free bit of 21 to 63
    // (kind 1 persistent, kind 0 transient); 0 after the level-4 report
    // when none is free. FreeDynFlag clears the bits in every object and
    // frees them.
    static uint64_t AllocDynFlag(int32_t kind);
    static void FreeDynFlag(uint64_t flags);
    // The same when only the listed objects (null entries skipped) can
    // carry the bits: the bits are cleared in them alone.
    static void FreeDynFlagIn(uint64_t flags, std::span<LinkObj* const> marked);
    // Clears the bits in every registered object; nothing before InitLinker.
    static void ClearDynFlagsInAll(uint64_t flags);
    static uint64_t UsedDynFlags() { return m_usedDynFlags; }
    static uint64_t PersistentDynFlags() { return m_persistentDynFlags; }
    static uint64_t TransientDynFlags() { return m_transientDynFlags; }

    uint64_t GetDynFlags() const { return m_dynFlags; }
    void SetDynFlags(uint64_t flags) {
        if (flags & ~m_dynFlags & kLinkObjPropagationBits)
            NoteLinkGraphChange();
        m_dynFlags |= flags;
    }
    void ClearDynFlags(uint64_t flags) {
        if (flags & m_dynFlags & kLinkObjPropagationBits)
            NoteLinkGraphChange();
        m_dynFlags &= ~flags;
    }
    bool HasDynFlags(uint64_t flags) const { return (m_dynFlags & flags) != 0; }
    uint8_t CloseOpQueued() const { return m_closeOpQueued; }
    void SetCloseOpQueued(uint8_t queued) { m_closeOpQueued = queued; }

    // The single close operation (CloseOperation.h). StartCloseOp opens a
    // close (kind 0) or a purge; FinishCloseOp carries it out, then runs the
    // delayed uninitialisations of contexts. Both 0.
    class CloseOperation;
    class LeakProofer;
    static MgErr StartCloseOp(int32_t kind, int32_t reserved, int32_t opType);
    static MgErr FinishCloseOp(int32_t reserved);
    static bool CloseOpInProgress();

    // The good and bad state. The steps take real error objects only.
    LinkObjErrorReport const& ErrReport() const { return m_errReport; }
    // IsBadOrFlagged of the report, not counting except.
    bool IsBad(LinkObj const* except) const { return m_errReport.IsBadOrFlagged(except); }
    // Recomputes the object's own state and tells the referrers when it
    // changed; except is not counted as a bad sub-object.
    static MgErr TestIfSelfChangedGoodBadState(LinkObj* obj, LinkObj* except);
    // Opens a recalculation: the old state into *wasBad (when given), the
    // object pending and its report reset.
    static MgErr StartLinkObjErrRecalculation(LinkObj* obj, bool* wasBad);
    // Closes it: the own state recomputed and the news passed on.
    static MgErr FinishLinkObjErrRecalculation(LinkObj* obj, int32_t wasBad);
    // What a real error object does when told that an object below became
    // bad or good again: records it in (or takes it off) what is bad below
    // and passes the news on when that changed.
    MgErr SubObjBecameBad(LinkObj* sub);
    MgErr SubObjBecameGood(LinkObj* sub);
    // Re-announces bad objects so that the referrers recount their paths:
    // obj's bad-below objects (with useBelow) and obj when bad, plus extra,
    // each through RedoTellRefersThatIAmBad. work (emptied first) collects
    // them when given. The first error.
    static MgErr PropagateBadSet(LinkObj* obj, int32_t useBelow, std::set<LinkObj*>* extra, LinkObj* vanishing,
                                 LinkRef* ref, std::set<LinkObj*>* work);
    // Tells obj's referrers again that obj is bad. Every referrer reached
    // first restarts its count of obj; vanishing (may be null) withdraws obj
    // from those above it; ref (may be null) carries the good news instead.
    // Not reentrant.
    static MgErr RedoTellRefersThatIAmBad(LinkObj* obj, LinkObj* vanishing, LinkRef* ref);

    // Set while a rename runs and while its preflight runs.
    static uint8_t m_gUpdateNameInProgress;
    static uint8_t m_gUpdateNamePreflightInProgress;

protected:
    // Copies the identity and registers the object in its bucket.
    explicit LinkObj(LinkIdentity const& id);

    // The recalculation step over the references of this object and of the
    // extra objects (null entries skipped).
    MgErr RecalculateSetOfBadSubObjsWith(std::initializer_list<LinkObj*> extras);

private:
    friend class LinkObjWatcher;
    friend class LinkObjReproMarks;

    // Takes the object on the close list (closeIt nonzero in a close) or on
    // the purge list of the close operation; the insertion's result.
    static MgErr CloseOpEnqueue(LinkObj* obj, int32_t closeIt);
    // Takes a removed object off the close operation's lists.
    static void CloseOpForget(LinkObj* obj);

    MgErr SetSelfErrors(LinkObj* except);
    // The steps' own changes of the pending bit, which keep what is known
    // below consistent and so are not counted as graph changes.
    void SetPendingQuietly() { m_dynFlags |= kLinkObjRecalcPending; }
    void ClearDynFlagsQuietly(uint64_t flags) { m_dynFlags &= ~flags; }
    // One member of the start step's set: the referrers of vanishing
    // forget bad as far as they knew it through vanishing.
    static MgErr RedoForStart(LinkObj* bad, LinkObj* vanishing);
    // One member of the recalculation step's set, told to real again.
    static MgErr RedoForRecalculation(LinkObj* bad, LinkObj* real);
    // RedoTellRefersThatIAmBad, remembering bad as consistent when the run
    // found no loop and nothing changed the graph meanwhile.
    static MgErr RedoAndVerify(LinkObj* bad, LinkObj* vanishing);
    MgErr MergeDuplicateRefers();
    // Hands the bits back without touching any object.
    static void ReleaseDynFlag(uint64_t flags);

    uint64_t m_dynFlags = kLinkObjIncomplete;
    mutable uint64_t m_purgeStamp = 0;
    mutable int32_t m_purgeCache = 0;
    uint16_t m_purgeability = 0;
    uint8_t m_closeOpQueued = 0;
    LinkIdentity m_identity;
    LinkRefList m_refs;
    LinkRefList m_refdBy;
    LinkObjErrorReport m_errReport;
    // Head of the watcher chain; changed only under the chain's lock.
    LinkObjWatcher* m_watchers = nullptr;

    static uint64_t m_usedDynFlags;
    static uint64_t m_persistentDynFlags;
    static uint64_t m_transientDynFlags;
    static uint64_t gPurgeScratchCallCounter;
};

// True when an object of the identity's file (by simple name when it has no
// path) or of its names is loaded: the VI layer picks unused names with it.
bool LinkObjNameInUse(LinkIdentity const& id);

// "[ TYPE \"name [ZBContext ...]\"]", or "NULL"; also as the first thing
// appended to a temporary stream.
DebugStream& operator<<(DebugStream& s, LinkObj const* obj);
DebugStream& operator<<(DebugStream&& s, LinkObj const* obj);
