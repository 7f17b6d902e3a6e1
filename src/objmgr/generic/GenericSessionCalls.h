// Calls into the entry points of a session library, each inside the
// external-call state, and the texts the session layer hands them.
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"
#include "objmgr/generic/RCGenLibraries.h"

// The bytes of a long string, of a Pascal string; empty for none.
inline std::string LStrText(LStrHandle h) {
    return h && *h && (*h)->cnt > 0 ? std::string(reinterpret_cast<char const*>((*h)->str), (*h)->cnt) : std::string();
}
inline std::string PStrText(ConstPStr p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

template <class... Args>
MgErr CallEntry(void* entry, Args... args) {
    RCGenExtCodeCall const call;
    return reinterpret_cast<MgErr (*)(Args...)>(entry)(args...);
}

inline MgErr CallOpen(void* entry, LStrHandle* name, uint32_t* session) {
    return CallEntry(entry, name, session);
}
inline MgErr CallClose(void* entry, uint32_t session) {
    return CallEntry(entry, session);
}
inline MgErr CallCopy(void* entry, uint32_t src, uint32_t* dst) {
    return CallEntry(entry, src, dst);
}
