#include "vi/VirtualInstrument.h"

#include "manager/path/PathManager.h"
#include "manager/text/ZbString.h"

VirtualInstrument::VirtualInstrument(unsigned char const* name, ZBContext* context, Path_t** path)
    : m_context(context) {
    if (name)
        PStrCpy(m_name, name);
    if (path) {
        m_path = path;
        if (FPathToPath(&m_path) != mgNoErr)
            m_path = nullptr;
    }
}

VirtualInstrument::~VirtualInstrument() {
    FDestroyPath(&m_path);
}

bool VirtualInstrument::HasIdentity(unsigned char const* name, ZBContext const* context, Path_t** path) const {
    if (context != m_context || !name || PStrCmp(name, m_name) != 0)
        return false;
    if (!path || !m_path)
        return !path && !m_path;
    return FPathCmp(path, m_path) == 0;
}
