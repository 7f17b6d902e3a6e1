// Breadcrumbs: objects that long operations of the user-interface thread keep on a stack while
// they run, so that a warning can print what the engine was doing. Crumbs nest strictly,
// normally as local objects; only the user-interface thread changes or reads the stack.
#pragma once

#include <cstdint>

#include "manager/report/DebugStream.h"

class StringOutput;

class DbgInfoBreadCrumb {
public:
    // On the user-interface thread the crumb becomes the top of the stack; made on another
    // thread it is reported and stays out of it.
    DbgInfoBreadCrumb();
    virtual ~DbgInfoBreadCrumb();
    DbgInfoBreadCrumb(DbgInfoBreadCrumb const&) = delete;
    DbgInfoBreadCrumb& operator=(DbgInfoBreadCrumb const&) = delete;

    // Writes what the crumb stands for.
    virtual void Dump(StringOutput* out) const = 0;

    static DbgInfoBreadCrumb* Head() { return M_head; }

private:
    friend void DbgDumpBreadCrumbs(StringOutput* out);

    DbgInfoBreadCrumb* m_below = nullptr;
    bool m_linked = false;
    static DbgInfoBreadCrumb* M_head;
};

// On the user-interface thread with crumbs on the stack: writes them from the top down between
// a heading and a closing line, and flushes the output. Elsewhere nothing.
void DbgDumpBreadCrumbs(StringOutput* out);

// An operating-system thread identifier as "0x" and lower-case hexadecimal digits.
class DbgFmtSysThreadID final : public DbgFmtToDebugStream {
public:
    explicit DbgFmtSysThreadID(uint32_t id) : m_id(id) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    uint32_t m_id;
};
