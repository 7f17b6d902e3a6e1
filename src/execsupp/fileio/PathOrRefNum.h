// The first argument of the primitives that take a refnum or a path: with
// the path flag the file is opened here and closed again at the end unless
// the caller asked for the refnum back.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class PathOrRefNum {
public:
    PathOrRefNum(uintptr_t refnumOrPath, int32_t pathFlag, int16_t openMode, int16_t access, uint32_t* refnumOut);
    ~PathOrRefNum();
    PathOrRefNum(PathOrRefNum const&) = delete;
    PathOrRefNum& operator=(PathOrRefNum const&) = delete;

    // 1 for a refnum that is not a live file refnum; the open's error.
    MgErr Error() const { return m_error; }
    uint32_t RefNum() const { return m_refnum; }

private:
    uint32_t m_refnum = 0;
    MgErr m_error = mgNoErr;
    bool m_closeAtEnd = false;
};
