// Depth-first walks of the link graph along the references, each object once
// (a dynamic flag the visitor owns marks the visited ones). PreVisit answers
// how to go on:
//   0 skip the object (no descent, no post-visit),
//   1 descend, then post-visit,
//   2 descend, then stop the walk above (no post-visit),
//   3 post-visit without descending,
//   4 stop without descending.
// The walk keeps its path on the heap, so it goes as deep as the graph does
// on any stack.
#pragma once

#include <cstdint>
#include <vector>

#include "linker/base/LinkLists.h"
#include "manager/report/MgErr.h"

class LinkObj;

class LinkObjVisitor {
public:
    // Result 0; only refees that accept the filter are visited.
    explicit LinkObjVisitor(uint32_t filter);
    LinkObjVisitor(LinkObjVisitor const&) = delete;
    LinkObjVisitor& operator=(LinkObjVisitor const&) = delete;

    virtual int32_t PreVisit(LinkObj* obj);
    virtual int32_t PostVisit(LinkObj* obj);
    // Frees the visit flag, clearing it in every link object.
    virtual ~LinkObjVisitor();

    // Visits below the object; the reply code.
    int32_t Visit(LinkObj* obj);
    // Visit, then the visitor's result.
    int32_t VisitTree(LinkObj* obj);
    // Every object of the graph, bottom-up: first those that hold no
    // references, then the rest not yet visited; a visit answering 0 ends
    // the walk. The visitor's result.
    int32_t VisitAll();

    int32_t Result() const { return m_result; }
    uint64_t VisitFlag() const { return m_visitFlag; }

protected:
    int32_t m_result = 0;
    uint32_t m_filter;

private:
    struct Frame;

    // Marks the object visited and pre-visits it: pushes its frame when the
    // walk descends into it, else stores its reply.
    bool Enter(LinkObj* obj, std::vector<Frame>& path, int32_t* reply);
    // The next refee of the frame's object that accepts the filter, or null.
    LinkObj* NextRefee(Frame& frame) const;

    uint64_t m_visitFlag;
};

// Collects the objects in post-visit order: everything an object refers to
// comes before it.
class BottomUpListVisitor : public LinkObjVisitor {
public:
    explicit BottomUpListVisitor(uint32_t filter) : LinkObjVisitor(filter) {}

    // Appends the object; an insertion error becomes the result and the
    // reply 0.
    int32_t PostVisit(LinkObj* obj) override;

    LinkObjList const& List() const { return m_list; }

private:
    LinkObjList m_list;
};

// Sets its mark bits in the dynamic flag word of every object it post-visits.
class MarkLinkObjTreeVisitor : public LinkObjVisitor {
public:
    explicit MarkLinkObjTreeVisitor(uint64_t mark);

    int32_t PostVisit(LinkObj* obj) override;

private:
    uint64_t m_mark;
};

// Marks the tree below the object ('BASE' filter); the visitor's result.
int32_t MarkLinkObjTree(LinkObj* obj, uint64_t mark);
