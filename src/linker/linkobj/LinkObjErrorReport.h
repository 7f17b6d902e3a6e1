// The good and bad state record that every link object holds: whether the
// object is bad by itself, the objects directly below that make it bad, and
// what is known to be bad further down.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

class LinkObj;

enum LinkObjBadEnum : int32_t { kLinkObjGood = 0, kLinkObjBad = 1 };

// What is known to be bad below the owner: each bad object once, plus one
// extra entry for every further path on which it was reported again.
class LinkObjBadExternSet {
public:
    explicit LinkObjBadExternSet(LinkObj* owner) : m_owner(owner) {}
    virtual ~LinkObjBadExternSet() = default;
    LinkObjBadExternSet(LinkObjBadExternSet const&) = delete;
    LinkObjBadExternSet& operator=(LinkObjBadExternSet const&) = delete;

    // Whether obj is new below. During a re-propagation the first visit of
    // the owner restarts the count of obj at one path.
    bool Add(LinkObj* obj);
    // Whether obj is no longer below (its last path gone).
    bool Remove(LinkObj* obj);
    // Forgets obj on every path.
    void RemoveAll(LinkObj* obj);
    void Reset();

    std::set<LinkObj*> const& BadBelow() const { return m_badBelow; }
    // The further paths recorded for obj.
    std::size_t ExtraPaths(LinkObj* obj) const { return m_extraPaths.count(obj); }
    LinkObj* Exempt() const { return m_exempt; }
    void SetExempt(LinkObj* obj) { m_exempt = obj; }

    // A dynamic flag, nonzero only while a re-propagation runs: the mark of
    // the owners it reached.
    static uint64_t mgBadSubObjRepropFlag;
    // How often news came back to the object it is about or to one that
    // was passing it on (a loop in the graph).
    static uint64_t mgRepropLoops;
    // Every object marked by the re-propagations in progress (owners
    // reached and vanishing objects), so that freeing their flags touches
    // only them; a destroyed object leaves a null entry.
    static std::vector<LinkObj*>& ReproMarked();

private:
    LinkObj* m_owner;
    std::set<LinkObj*> m_badBelow;         // every bad object reported from below, once
    std::multiset<LinkObj*> m_extraPaths;  // one entry per further path to one of them
    LinkObj* m_exempt = nullptr;           // ignored while the owner tells its referrers about it
};

// Likewise, the mark of the object whose paths vanish.
extern uint64_t gBadSubObjRepropVanishingFlag;

class LinkObjErrorReport {
public:
    explicit LinkObjErrorReport(LinkObj* owner) : m_owner(owner), m_badExtern(owner) {}
    virtual ~LinkObjErrorReport() = default;
    LinkObjErrorReport(LinkObjErrorReport const&) = delete;
    LinkObjErrorReport& operator=(LinkObjErrorReport const&) = delete;

    // Clears both flags, every set and the exempt object.
    void Reset();
    // Stores the result of the owner's own check: bad by itself, the self
    // flag and the objects below named as the reason (without except). The
    // record keeps nothing while its owner is frozen (incomplete or removed).
    void SetSelfErrors(bool selfBad, bool selfFlag, std::set<LinkObj*>&& badSubObjs, LinkObj* except);

    // Every predicate answers false while the owner is frozen; except may
    // be null (no object). Bad by itself or by a bad sub-object other than except.
    bool IsBadBesides(LinkObj const* except) const;
    // The same, or the self flag.
    bool IsBadOrFlagged(LinkObj const* except) const;
    bool IsBadOrFlaggedBesides(LinkObj const* except) const { return IsBadOrFlagged(except); }
    // Bad by itself, or some bad sub-object or bad-below object other than except.
    bool IsBadWithBelowExcept(LinkObj const* except) const;
    bool IsBadWithBelowOrFlagged(LinkObj const* except) const;
    bool HasBadBelowExcept(LinkObj const* except) const;
    bool HasWarnings() const;

    std::set<LinkObj*> const& BadSubObjs() const { return m_badSubObjs; }
    LinkObjBadExternSet const& BadExtern() const { return m_badExtern; }
    LinkObjBadExternSet& BadExtern() { return m_badExtern; }

private:
    bool Frozen() const;

    LinkObj* m_owner;
    bool m_selfBad = false;
    bool m_selfFlag = false;
    std::set<LinkObj*> m_badSubObjs;
    LinkObjBadExternSet m_badExtern;
};
