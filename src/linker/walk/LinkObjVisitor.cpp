/*
 * Walks the link graph depth first from refer to refee, with a stack of frames in place of
 * recursion, so a long chain of references cannot exhaust the call stack. Visit calls PreVisit on
 * the way down and PostVisit on the way up, and their replies steer the walk. Each visitor marks
 * objects with its own flag, which stays set between its Visit calls, so VisitAll can start from
 * many roots without visiting an object twice.
 */
#include "linker/walk/LinkObjVisitor.h"

#include "linker/base/LinkGraphThread.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkObjIterator.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

// One object on the path of the walk.
struct LinkObjVisitor::Frame {
    LinkObj* obj;
    int32_t reply;       // its PreVisit reply: 1 or 2
    int32_t next = 0;    // index of the next reference to follow
    // The reference target followed last, kept for the warning about an invalid reply.
    LinkObj* child = nullptr;
    bool stop = false;   // a child ended the descent
};

LinkObjVisitor::LinkObjVisitor(uint32_t filter) : m_filter(filter), m_visitFlag(LinkObj::AllocDynFlag(0)) {}

LinkObjVisitor::~LinkObjVisitor() {
    LinkObj::FreeDynFlag(m_visitFlag);
}

int32_t LinkObjVisitor::PreVisit(LinkObj*) {
    return 1;
}

int32_t LinkObjVisitor::PostVisit(LinkObj*) {
    return 1;
}

bool LinkObjVisitor::Enter(LinkObj* obj, std::vector<Frame>& path, int32_t* reply) {
    if (obj->HasDynFlags(m_visitFlag)) {
        *reply = 1;
        return false;
    }
    // Set before the descent, which ends cycles: in A to B to A, the second A is found marked and
    // answers 1.
    obj->SetDynFlags(m_visitFlag);
    int32_t const pre = PreVisit(obj);
    // Replies 1 and 2 descend. Otherwise the answer is final at once: 0 skips the object and
    // answers 1, 4 answers 2, and other replies go straight to PostVisit.
    if (pre == 1 || pre == 2) {
        path.push_back(Frame{obj, pre});
        return true;
    }
    *reply = pre == 0 ? 1 : pre == 4 ? 2 : PostVisit(obj);
    return false;
}

LinkObj* LinkObjVisitor::NextRefee(Frame& frame) const {
    LinkRefList const& refs = frame.obj->GetRefs();
    while (frame.next < refs.Size()) {
        // The index moves on before the tests, so a skipped reference is not met again when the
        // frame resumes.
        LinkObj* const refee = refs[frame.next++]->GetRefee();
        if (refee && refee->InheritsFrom(m_filter))
            return refee;
    }
    return nullptr;
}

int32_t LinkObjVisitor::Visit(LinkObj* root) {
    AssertLinkGraphThread();
    // Without a flag of its own (none was free) the visitor visits nothing.
    if (!root || !m_visitFlag)
        return 1;
    std::vector<Frame> path;
    int32_t reply = 0;
    // Whether reply holds the answer of the object just visited.
    bool answered = !Enter(root, path, &reply);
    while (!path.empty()) {
        Frame& top = path.back();
        if (answered) {
            answered = false;
            if (reply == 0) {
                // The child's walk ended: this visit answers 1, without post-visit.
                path.pop_back();
                // With A to B to C and C answering 0, B is dropped and A goes on with its next
                // reference. Only a 0 from the root itself is returned by Visit.
                reply = 1;
                answered = true;
                continue;
            }
            if (reply == 4) {
                DebugStream("linker/LinkObj", __LINE__, _rcsid_, kDWarnInternal)
                    << "reply not valid visiting " << top.child->Identity();
                top.stop = true;
            } else if (reply == 2) {
                top.stop = true;
            }
        }
        if (LinkObj* const child = top.stop ? nullptr : NextRefee(top)) {
            // Stored before Enter, whose push_back may move the frames and leave top dangling.
            top.child = child;
            answered = !Enter(child, path, &reply);
            continue;
        }
        // Copied because pop_back destroys the frame that top refers to.
        Frame const done = top;
        path.pop_back();
        // A PreVisit reply of 2 replaces the post-visit and makes the parent stop following
        // references.
        reply = done.reply == 2 ? 2 : PostVisit(done.obj);
        answered = true;
    }
    return reply;
}

int32_t LinkObjVisitor::VisitTree(LinkObj* obj) {
    Visit(obj);
    return m_result;
}

int32_t LinkObjVisitor::VisitAll() {
    // The leaves first, then whatever is left, so that every object is
    // post-visited after what it refers to.
    for (bool leaves : {true, false}) {
        for (RestartableAllLinkObjIterator it(m_filter); it.NotDone(); it.Increment()) {
            LinkObj* const obj = it.Current();
            // The second pass skips what the first one marked, including objects reached from
            // other roots.
            if (!obj || (leaves ? obj->GetRefs().Size() != 0 : obj->HasDynFlags(m_visitFlag)))
                continue;
            if (Visit(obj) == 0)
                return m_result;
        }
    }
    return m_result;
}

int32_t BottomUpListVisitor::PostVisit(LinkObj* obj) {
    if (MgErr const err = m_list.Insert(obj, LinkObjList::kEnd)) {
        // The error is kept in m_result, since the 0 returned here only steers the walk.
        m_result = err;
        return 0;
    }
    return 1;
}

MarkLinkObjTreeVisitor::MarkLinkObjTreeVisitor(uint64_t mark) : LinkObjVisitor(kLinkObjBase), m_mark(mark) {}

int32_t MarkLinkObjTreeVisitor::PostVisit(LinkObj* obj) {
    obj->SetDynFlags(m_mark);
    return 1;
}

int32_t MarkLinkObjTree(LinkObj* obj, uint64_t mark) {
    MarkLinkObjTreeVisitor visitor(mark);
    return visitor.VisitTree(obj);
}
