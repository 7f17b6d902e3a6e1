#include "vi/LinkIdentity.h"

#include <cstring>

#include "manager/path/PathManager.h"
#include "manager/text/ZbString.h"

LinkIdentity::LinkIdentity(unsigned char const* name, ZBContext* context, Path_t** path) : m_context(context) {
    if (name)
        PStrCpy(m_name, name);
    if (path) {
        m_path = path;
        if (FPathToPath(&m_path) != mgNoErr)
            m_path = nullptr;
    }
}

LinkIdentity::~LinkIdentity() {
    FDestroyPath(&m_path);
}

bool LinkIdentity::Matches(unsigned char const* name, ZBContext const* context, Path_t** path) const {
    if (context != m_context || !name || PStrCmp(name, m_name) != 0)
        return false;
    if (!path || !m_path)
        return !path && !m_path;
    return FPathCmp(path, m_path) == 0;
}

UPtr LinkIdentity::GetQualifiedNameHandle(CPStrList const& names) {
    int32_t const count = names.Count();
    uint32_t length = 0;
    for (int32_t i = 0; i < count; ++i)
        length += names.Get(i)[0] + (i ? 1u : 0u);
    UPtr const block = DSNewPtr(static_cast<uint32_t>(sizeof(int32_t)) + length);
    if (!block)
        return nullptr;
    auto const n = static_cast<int32_t>(length);
    std::memcpy(block, &n, sizeof n);
    UPtr at = block + sizeof n;
    for (int32_t i = 0; i < count; ++i) {
        if (i)
            *at++ = ':';
        ConstPStr const segment = names.Get(i);
        std::memcpy(at, segment + 1, segment[0]);
        at += segment[0];
    }
    return block;
}
