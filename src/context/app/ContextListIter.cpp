/*
 * Walks the live contexts by position with an optional filter, and offers small lookups and a
 * close dispatcher over the same hierarchy. The iterator rests either on a context the filter lets
 * through or past the end, because construction, advancing and resetting each finish with Skip.
 */
#include "context/app/ContextListIter.h"

#include "context/app/ContextCInterface.h"
#include "context/app/ContextStartup.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"

static const char _rcsid_[] = "";

bool PrivateContextIterFilter::FilterOut(ZBContext* context) {
    // A null context is not filtered out.
    return context && (context->ConceptionFlags() & ZBContext::kConceptionPrivate) != 0;
}

ContextListIter::ContextListIter(ContextIterFilter* filter) : m_filter(filter) {
    Skip();
}

void ContextListIter::Skip() {
    while (ZBContext* c = ZBContextList().At(m_position)) {
        // Without a filter the first context found is accepted; a null from the list ends the
        // loop.
        if (!m_filter || !m_filter->FilterOut(c))
            return;
        ++m_position;
    }
}

ZBContext* ContextListIter::GetContext() {
    return ZBContextList().At(m_position);
}

ZBContext* ContextListIter::NextContext() {
    // The position stops at the list's size, so further calls at the end keep returning null.
    if (m_position < ZBContextList().Size())
        ++m_position;
    Skip();
    return GetContext();
}

ZBContext* ContextListIter::Reset() {
    m_position = 0;
    Skip();
    return GetContext();
}

namespace {

// The close functions are given the address of a copy of the pointer.
template <typename T>
void CloseCopy(void* object, MgErr (*close)(T**)) {
    auto* copy = static_cast<T*>(object);
    // The close functions may clear the pointer they are given, and here that affects only the
    // copy.
    close(&copy);
}

}  // namespace

MgErr DZBSysCommandProc(int32_t command, void* object) {
    switch (command) {
        case kDZBSysCloseContext: CloseCopy<ZBContext>(object, CloseZBContextObj); break;
        case kDZBSysCloseProcess: CloseCopy<ZBProcess>(object, CloseZBProcessObj); break;
        case kDZBSysCloseNode: CloseCopy<CompNode>(object, CloseCompNodeObj); break;
        case kDZBSysCloseSystem: CloseCopy<ZBSystem>(object, CloseZBSystemObj); break;
        default: DebugStream("context/ContextListIter", __LINE__, _rcsid_, kDWarn) << "Unknown DZBSys Command"; break;
    }
    // Results of the close functions are dropped, so the caller gets 0 even for an unknown
    // command.
    return mgNoErr;
}

ZBContext* GetUnknownZBContext() {
    // Reads the same global as GetMyComputerZBContext, not gUnknownZBContext.
    return gMyComputerZBContext;
}

ZBContext* GetMyComputerZBContext() {
    return gMyComputerZBContext;
}

unsigned char const* GetDefaultZBContextName() {
    return gDEFAULT_ZBCONTEXT_NAME;
}

unsigned char const* GetLocalHostName() {
    return kLocalHostName;
}

unsigned char const* GetDefaultZBProcessName() {
    return kDefaultZBProcessName;
}

ZBContext* FindZBContextInDefaultProcess(unsigned char const* name) {
    return gDefaultZBProcess ? gDefaultZBProcess->FindZBContext(name) : nullptr;
}
