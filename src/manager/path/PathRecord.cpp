#include "manager/path/PathRecord.h"

#include <cstring>

#include "manager/memory/MemoryManager.h"

namespace pathrec {

Path_t** NewHandle(int32_t size) {
    return size < 0 ? nullptr : reinterpret_cast<Path_t**>(DSNewHClr(static_cast<uint32_t>(size)));
}

MgErr Resize(Path_t** p, int32_t size) {
    if (size < 0)
        return mgArgErr;
    return DSSetHandleSize(reinterpret_cast<UHandle>(p), static_cast<uint32_t>(size));
}

int32_t HandleSize(Path_t** p) {
    return DSGetHandleSize(reinterpret_cast<UHandle>(p));
}

unsigned char* View::Component(int32_t i) const {
    unsigned char* c = components;
    while (i-- > 0)
        c += 1 + c[0];
    return c;
}

int32_t View::BytesFrom(int32_t i) const {
    return bytes - static_cast<int32_t>(Component(i) - components);
}

bool Read(Path_t** p, View* view) {
    if (!p || !*p)
        return false;
    const int32_t size = HandleSize(p);
    if (size < kHeaderSize || (*p)->count < 0)
        return false;
    const int32_t room = size - kHeaderSize;
    unsigned char* comps = Components(p);
    int32_t at = 0;
    for (int32_t i = 0; i < (*p)->count; ++i) {
        if (at >= room)
            return false;
        at += 1 + comps[at];
        if (at > room)
            return false;
    }
    view->type = (*p)->type;
    view->count = (*p)->count;
    view->components = comps;
    view->bytes = at;
    return true;
}

bool Builder::Add(unsigned char const* name, int32_t length) {
    if (Count() >= kMaxPathComponents)
        return false;
    if (length > kMaxName)
        length = kMaxName;
    m_starts.push_back(static_cast<int32_t>(m_data.size()));
    m_data.push_back(static_cast<unsigned char>(length));
    m_data.insert(m_data.end(), name, name + length);
    return true;
}

bool Builder::AddNormalised(unsigned char const* pstr) {
    if (pstr[0] == 0 && !m_starts.empty() && m_data[m_starts.back()] != 0) {
        m_data.resize(m_starts.back());
        m_starts.pop_back();
        return true;
    }
    return Add(pstr);
}

MgErr Builder::Store(Path_t** out, int32_t type) const {
    if (MgErr err = Resize(out, DataSize()))
        return err;
    (*out)->type = static_cast<int16_t>(type);
    (*out)->count = static_cast<int16_t>(Count());
    if (!m_data.empty())
        std::memcpy(Components(out), m_data.data(), m_data.size());
    return mgNoErr;
}

bool ClimbsAboveRoot(int32_t type, Builder const& list) {
    return (type == fAbsPath || type == fUNCPath) && list.FirstIsUpLevel();
}

}  // namespace pathrec
