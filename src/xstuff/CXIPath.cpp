#include "xstuff/CXITypes.h"

#include <utility>

cxiPath::cxiPath(cxiPath const& other) {
    Set(other.m_path, true);
}

cxiPath::cxiPath(cxiPath&& other) noexcept : m_path(std::exchange(other.m_path, nullptr)) {}

cxiPath& cxiPath::operator=(cxiPath const& other) {
    Set(other.m_path, true);
    return *this;
}

cxiPath& cxiPath::operator=(cxiPath&& other) noexcept {
    if (this != &other) {
        FDestroyPath(&m_path);
        m_path = std::exchange(other.m_path, nullptr);
    }
    return *this;
}

cxiPath::~cxiPath() {
    FDestroyPath(&m_path);
}

MgErr cxiPath::Set(Path_t** path, bool duplicate) {
    if (path == m_path)
        return mgNoErr;
    FDestroyPath(&m_path);
    if (!duplicate || !path) {
        m_path = path;
        return mgNoErr;
    }
    Path_t** copy = path;
    if (MgErr const err = FPathToPath(&copy))
        return err;
    m_path = copy;
    return mgNoErr;
}
