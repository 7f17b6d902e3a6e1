#include "project/library/LibraryUpdateDeferral.h"

#include "project/library/ZBLibrary.h"

LibraryUpdateDeferral::LibraryUpdateDeferral(ZBLibrary* library, bool acquireNow) : m_library(library) {
    if (acquireNow)
        Acquire();
}

void LibraryUpdateDeferral::Acquire() {
    if (m_held)
        return;
    if (m_library)
        m_library->DeferProjectUpdates(1);
    m_held = 1;
}

void LibraryUpdateDeferral::Release() {
    if (!m_held)
        return;
    if (m_library)
        m_library->DeferProjectUpdates(0);
    m_held = 0;
}
