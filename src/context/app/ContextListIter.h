// Walks the live contexts in order of creation, skipping those a filter
// excludes; the hierarchy commands of the main event procedure; lookups of
// the standard contexts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/MgErr.h"

class ZBContext;

class ContextIterFilter {
public:
    virtual ~ContextIterFilter() = default;
    virtual bool FilterOut(ZBContext* context) = 0;
};

// Excludes private contexts.
class PrivateContextIterFilter : public ContextIterFilter {
public:
    bool FilterOut(ZBContext* context) override;
};

// The list must not change while an iterator is used.
class ContextListIter {
public:
    explicit ContextListIter(ContextIterFilter* filter = nullptr);
    virtual ~ContextListIter() = default;

    // Null at the end.
    virtual ZBContext* GetContext();
    virtual ZBContext* NextContext();
    virtual ZBContext* Reset();

private:
    void Skip();

    ContextIterFilter* m_filter;
    std::size_t m_position = 0;
};

// Hierarchy commands: 1 closes a context, 2 a process, 3 a machine node,
// 4 a system (the object by a copy of its pointer); any other is reported.
// 0.
enum : int32_t {
    kDZBSysCloseContext = 1,
    kDZBSysCloseProcess = 2,
    kDZBSysCloseNode = 3,
    kDZBSysCloseSystem = 4
};
MgErr DZBSysCommandProc(int32_t command, void* object);

ZBContext* GetUnknownZBContext();
ZBContext* GetMyComputerZBContext();
unsigned char const* GetDefaultZBContextName();
unsigned char const* GetLocalHostName();
unsigned char const* GetDefaultZBProcessName();
ZBContext* FindZBContextInDefaultProcess(unsigned char const* name);
