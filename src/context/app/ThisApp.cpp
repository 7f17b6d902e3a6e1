#include "context/app/ThisApp.h"

#include "context/app/ZBContext.h"

int32_t ThisApp::ReleaseAppRef() {
    if (m_appRefCount > 0 && --m_appRefCount == 0)
        DieIfUnreferenced();
    return m_appRefCount;
}

void ThisApp::DieIfUnreferenced() {
    if (m_appRefCount == 0)
        m_context->Purge();
}
