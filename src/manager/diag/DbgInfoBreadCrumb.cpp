/*
 * Keeps a linked stack of crumbs through M_head and m_below: construction pushes, destruction
 * pops, and DbgDumpBreadCrumbs walks it from the newest crumb down. The stack has no lock; the
 * thread test in these three functions keeps other threads away from it.
 */
#include "manager/diag/DbgInfoBreadCrumb.h"

#include "manager/diag/StringOutput.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

DbgInfoBreadCrumb* DbgInfoBreadCrumb::M_head = nullptr;

DbgInfoBreadCrumb::DbgInfoBreadCrumb() {
    if (!ThIsStartUpThread()) {
        DebugStream("manager/DbgInfoBreadCrumb", __LINE__, _rcsid_, kDWarnInternal)
            << "DbgInfoBreadCrumbs should be allocated only in the UI thread.";
        return;
    }
    m_below = M_head;
    M_head = this;
    m_linked = true;
}

DbgInfoBreadCrumb::~DbgInfoBreadCrumb() {
    // A crumb made on another thread never entered the stack.
    if (!m_linked || !ThIsStartUpThread())
        return;
    if (M_head == this) {
        M_head = m_below;
        return;
    }
    // With A, B and C stacked, destroying B first finds C on top. The loop unlinks C, B and A, so
    // the later destructors of C and A stop at the m_linked test and follow no pointer to the dead
    // B.
    DebugStream("manager/DbgInfoBreadCrumb", __LINE__, _rcsid_, kDWarn)
        << "DbgInfoBreadCrumbs deallocating out of order";
    // The stack is emptied; crumbs still alive leave it quietly and cannot disturb a new one.
    while (DbgInfoBreadCrumb* crumb = M_head) {
        M_head = crumb->m_below;
        crumb->m_linked = false;
    }
}

void DbgDumpBreadCrumbs(StringOutput* out) {
    if (!out || !ThIsStartUpThread() || !DbgInfoBreadCrumb::M_head)
        return;
    out->PrintData("%s", "*** Dumping Bread Crumb Stack ***\n");
    for (DbgInfoBreadCrumb const* crumb = DbgInfoBreadCrumb::M_head; crumb; crumb = crumb->m_below)
        crumb->Dump(out);
    out->PrintData("%s", "*** End Dump ***\n");
    out->Flush();
}

DebugStream& DbgFmtSysThreadID::ToDebugStream(DebugStream& s) const {
    // Widened to unsigned long because "%lx" expects that type; 255 prints as 0xff.
    return s << "0x" << DbgFmtNum(static_cast<unsigned long>(m_id), "%lx");
}
