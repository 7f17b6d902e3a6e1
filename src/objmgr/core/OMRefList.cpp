/*
 * Writes the reports of the list template, which keeps DebugStream out of the header that each
 * list user includes.
 */
#include "objmgr/core/OMRefList.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

void ReportOMRefListAssignment() {
    DebugStream("editor/ZBInstantiations", 38, _rcsid_, kDWarn) << "Operator = not allowed class OMRefList";
}

void ReportOMRefListInsertFailure() {
    DebugStream("editor/ZBInstantiations", __LINE__, _rcsid_, kDPrintf) << "Error in Insert into Param List ";
}
