// The good and bad state record that every link object holds: whether the
// object is bad by itself, the objects directly below that make it bad, and
// what is known to be bad further down.
#pragma once

#include <cstdint>
#include <set>

class LinkObj;

enum LinkObjBadEnum : int32_t { kLinkObjGood = 0, kLinkObjBad = 1 };

class LinkObjBadExternSet {
public:
    virtual ~LinkObjBadExternSet() = default;

    void Reset();
    std::set<LinkObj*> const& BadBelow() const { return m_badBelow; }

private:
    std::set<LinkObj*> m_badBelow;      // every bad object reported from below, once
    std::multiset<LinkObj*> m_extraPaths;  // one entry per further path to one of them
    LinkObj* m_exempt = nullptr;        // ignored while the owner tells its referrers about it
};

class LinkObjErrorReport {
public:
    explicit LinkObjErrorReport(LinkObj* owner) : m_owner(owner) {}
    virtual ~LinkObjErrorReport() = default;
    LinkObjErrorReport(LinkObjErrorReport const&) = delete;
    LinkObjErrorReport& operator=(LinkObjErrorReport const&) = delete;

    // Clears both flags and every set.
    void Reset();
    // Stores the result of the owner's own check: bad by itself, the self
    // flag and the objects below named as the reason (without except). The
    // record keeps nothing while its owner is frozen (incomplete or removed).
    void SetSelfErrors(bool selfBad, bool selfFlag, std::set<LinkObj*>&& badSubObjs, LinkObj* except);

    // Not frozen, and bad by itself, or some bad sub-object other than
    // except (null: any), or the self flag.
    bool IsBadOrFlagged(LinkObj const* except) const;
    // The same without the self flag.
    bool IsBadBesides(LinkObj const* except) const;
    bool IsBadOrFlaggedBesides(LinkObj const* except) const { return IsBadOrFlagged(except); }
    std::set<LinkObj*> const& BadSubObjs() const { return m_badSubObjs; }
    LinkObjBadExternSet const& BadExtern() const { return m_badExtern; }

private:
    bool Frozen() const;

    LinkObj* m_owner;
    bool m_selfBad = false;
    bool m_selfFlag = false;
    std::set<LinkObj*> m_badSubObjs;
    LinkObjBadExternSet m_badExtern;
};
