// Walks over link objects: those of one list, of every bucket, or of one
// bucket, keeping the objects whose InheritsFrom accepts the filter ('BASE'
// accepts every object, 0 none). Use: while NotDone(): Current(), then
// Increment(). Iterators read the lists in place and allocate nothing.
//
// A plain iterator must not outlive a change of what it walks. A
// restartable one survives objects being registered and unregistered: it
// then stands before its first element again (Increment before Current),
// and may show objects it has shown already.
#pragma once

#include <cstdint>

#include "linker/base/LinkLists.h"
#include "vi/LinkIdentity.h"

class LinkObjIterator {
public:
    // Walks the list; positioned on its first accepted element.
    LinkObjIterator(LinkObjList const* list, uint32_t filter);
    // Walks the objects of every bucket, bucket 0 first.
    explicit LinkObjIterator(uint32_t filter);
    virtual ~LinkObjIterator() = default;
    LinkObjIterator(LinkObjIterator const&) = delete;
    LinkObjIterator& operator=(LinkObjIterator const&) = delete;

    // Walks another list with another filter, from its first accepted element.
    void Restart(LinkObjList const* list, uint32_t filter);
    void Increment();
    bool NotDone() const { return m_index < m_count; }
    LinkObj* Current() const;
    LinkObj* operator*() const { return Current(); }

protected:
    // Before the first element of the bucket's objects (none without a table).
    void StartBucket(int32_t bucket);
    // Advances to the next accepted element of the list being walked; true
    // when there is one.
    bool ScanList();

    int32_t m_bucket;  // -1 while walking one given list
    LinkObjList const* m_list = nullptr;
    int32_t m_count = 0;  // the list's size when its walk began
    uint32_t m_filter;
    int32_t m_index = -1;
};

class RestartableLinkObjIteratorBASE : public LinkObjIterator {
public:
    ~RestartableLinkObjIteratorBASE() override;

    virtual void Increment();
    // Finds its place again after a registration or unregistration.
    virtual void RestartOnePart2() = 0;

    RestartableLinkObjIteratorBASE& operator++() {
        Increment();
        return *this;
    }
    RestartableLinkObjIteratorBASE& operator++(int) {
        Increment();
        return *this;
    }

    // After every registration and unregistration of a link object: each
    // live restartable iterator, in the order they were made, finds its
    // place again.
    static void RestartAllPart2();

protected:
    // Before the first element of the bucket, entered into the list of live
    // iterators; the subclass positions it.
    RestartableLinkObjIteratorBASE(int32_t bucket, uint32_t filter);
};

class RestartableAllLinkObjIterator : public RestartableLinkObjIteratorBASE {
public:
    explicit RestartableAllLinkObjIterator(uint32_t filter);

    // Starts over from bucket 0.
    void RestartOnePart2() override;
};

class RestartableBucketLinkObjIterator : public RestartableLinkObjIteratorBASE {
public:
    // Walks only the bucket of the identity.
    RestartableBucketLinkObjIterator(LinkIdentity const& id, uint32_t filter);

    // Ends at the end of its bucket.
    void Increment() override;
    // Starts over in its bucket when the bucket changed size.
    void RestartOnePart2() override;

protected:
    LinkIdentity m_identity;
};

// The objects of the same file as a given one (same simple name and path,
// same kind) in other contexts, and in the same context when allowed.
class MirrorIterator : public RestartableBucketLinkObjIterator {
public:
    MirrorIterator(LinkObj const* obj, bool sameContextAllowed);
    MirrorIterator(LinkIdentity const& id, uint32_t type, bool sameContextAllowed);

    void Increment() override;
    virtual bool IsAcceptableObj(LinkObj const* obj) const;

private:
    void SkipUnacceptable();

    uint8_t m_sameContextAllowed;
};
