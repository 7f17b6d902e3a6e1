// The VIs the configuration names by path: a path list read from the
// configuration, whose paths and list go together (what is not taken off is
// destroyed with the list), and the opening of one of its paths.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class ZBContext;
struct Path_t;

class CfgPathList {
public:
    // Reads the key; an unreadable key leaves the list empty.
    explicit CfgPathList(unsigned char const* key);
    ~CfgPathList();
    CfgPathList(CfgPathList const&) = delete;
    CfgPathList& operator=(CfgPathList const&) = delete;

    // Whether the key was read.
    bool Read() const { return m_read; }
    // Takes the first or the last path off; null when none is left. The
    // caller owns the path.
    Path_t** TakeFirst();
    Path_t** TakeLast();

private:
    UHandle m_list;
    bool m_read = false;
};

// Opens an absolute path, its pseudo folder resolved, into the context with
// the flags; any other path is reported under the module as what + the path
// + " has a bad path type" and gives 1. The path is taken over. 0 when a VI
// was opened, else the error of the open.
MgErr OpenConfiguredVI(ZBContext* context, Path_t** path, int32_t flags, char const* module, char const* what);
