/*
 * Starts a walk at a library's contents folder and hands its outcome back. FoundContentsFolder's
 * result goes to the caller's status, while the return value is m_result, which subclass visits
 * are free to set.
 */
#include "project/library/CRecurseZBLib.h"

#include "manager/report/DebugStream.h"
#include "project/library/ZBLibrary.h"

static const char _rcsid_[] = "";

int32_t CRecurseZBLib::Recurse(ZBLibrary* library, int32_t* status) {
    if (!library) {
        DebugStream("project/CRecurseZBLib", __LINE__, _rcsid_, kDWarn) << "missing library";
        return 0;
    }
    int32_t const visited = FoundContentsFolder(library->GetContentsFolder());
    if (status)
        *status = visited;
    return m_result;
}

int32_t CRecurseZBLib::RecurseAndReturn(CRecurseZBLib* other, LibraryFolder* folder) {
    int32_t const result = other->Recurse(folder);
    m_result = other->m_result;
    return result;
}
