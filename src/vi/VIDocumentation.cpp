/*
 * Owns the documentation path, freeing it on replacement and destruction.
 */
#include "vi/VIDocumentation.h"

#include "manager/path/PathManager.h"

VIDocumentation::~VIDocumentation() {
    FDestroyPath(&m_path);
}

void VIDocumentation::SetPath(Path_t** path) {
    // Freeing here would leave m_path dangling.
    if (path == m_path)
        return;
    FDestroyPath(&m_path);
    m_path = path;
}
