// The property and method requests of the VI server as target references
// receive them: a refnum, the class id, the entries with their data
// locations, and the error the request records. Built by the VI server's
// property and invoke nodes and its TCP requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// Built-in type indices of the values the entries carry.
enum : int32_t {
    kBuiltinVoid = 0,
    kBuiltinInt32 = 3,
    kBuiltinString = 15,
    kBuiltinBoolean = 16,
    kBuiltinPath = 31,
    kBuiltinAppRef = 73,
    kBuiltinPathArray = 103,
    kBuiltinVariant = 279
};

// The option word of a property or method call. Only the local-caller and
// go-on-after-error bits mean anything; setting another bit is reported and
// the word kept as given.
class PropMethOptions {
public:
    static constexpr uint32_t kLocalCaller = 0x200;
    static constexpr uint32_t kContinueAfterError = 0x1000;
    static constexpr uint32_t kValid = kLocalCaller | kContinueAfterError;

    PropMethOptions() = default;
    explicit PropMethOptions(uint32_t flags) { Set(flags); }
    void Set(uint32_t flags);
    uint32_t Get() const { return m_flags; }
    bool IsLocalCaller() const { return (m_flags & kLocalCaller) != 0; }
    bool ContinueAfterError() const { return (m_flags & kContinueAfterError) != 0; }

private:
    uint32_t m_flags = 0;
};

struct PropList;

// The extra names of an extended parameter record (plug-in object members);
// it owns and frees its two strings. The two numbers are 0xFFFF when absent.
class ZBObjNameRec {
public:
    ZBObjNameRec() = default;
    ~ZBObjNameRec();
    ZBObjNameRec(ZBObjNameRec const&) = delete;
    ZBObjNameRec& operator=(ZBObjNameRec const&) = delete;
    // 2 when memory is short; null clears the name.
    MgErr SetName(int32_t which, char const* name);
    char const* Name(int32_t which) const { return which == 0 ? m_names[0] : m_names[1]; }

    uint16_t first = 0xFFFF;
    uint16_t second = 0xFFFF;

private:
    char* m_names[2] = {nullptr, nullptr};
};

// One property of an attribute vector, or one method parameter (entry 0 the
// return value). A record whose data is null is skipped by every handler.
struct ZBObjParamRec {
    static constexpr uint32_t kGet = 0x1;           // get, or a returned parameter
    static constexpr uint32_t kSelectorPath = 0x2;  // sel.list holds a property list
    static constexpr uint32_t kClientType = 0xC;    // the sender's type, not the table's
    static constexpr uint32_t kExtended = 0x8;      // carries extra and nameRec

    uint32_t flags = 0;
    union {
        int32_t selector;
        PropList* list;
    } sel = {0};
    ZBObjNameRec* nameRec = nullptr;
    void* type = nullptr;  // the datum's type descriptor
    uint32_t extra = 0;    // the peer's word of a client-typed record; never taken as flags
    void* data = nullptr;
};

// A method call on an object: a built-in method by selector (kind 0), a
// plug-in object's (4) or an external one (8) by its own id.
struct ZBMethCallRec {
    static constexpr uint32_t kBuiltIn = 0;
    static constexpr uint32_t kPlugIn = 4;
    static constexpr uint32_t kExternal = 8;

    uint32_t kind = kBuiltIn;
    int32_t selector = 0;
    uint32_t methodId = 0;
    uint32_t paramCount = 0;
    ZBObjParamRec* params = nullptr;
};

// One value of a request: where its datum lives (null: not wanted) and its
// type; an output is discarded when the request fails.
struct RequestValue {
    void* data = nullptr;
    int32_t typeIndex = kBuiltinVoid;
    bool output = false;
};

struct VIRefAttrEntry {
    uint32_t selector = 0;
    RequestValue value;
};

struct VIRefAttrPB {
    uint32_t refnum = 0;
    int32_t classID = 0;
    std::vector<VIRefAttrEntry> attrs;
    MgErr error = 0;
    int32_t errorPosition = 0;  // from 1; 0 while none failed
    LStr** errorText = nullptr;
    MgErr* errorCode = nullptr;
};

struct VIRefMethPB {
    uint32_t refnum = 0;
    int32_t classID = 0;
    uint32_t selector = 0;
    // Entry 0 is the return value, the parameters follow.
    std::vector<RequestValue> params;
    LStr** errorText = nullptr;
    MgErr* errorCode = nullptr;
};

struct Path_t;

// A one-dimensional array of paths (HandleArray.h).
int32_t PathArrayCount(UHandle array);
Path_t** PathArrayElement(UHandle array, int32_t index);
// Makes or resizes the array (a failure keeps what it held) and stores the
// paths, which it takes: 2 when memory runs out (the paths are then freed).
MgErr SetPathArray(UHandle* array, std::vector<Path_t**> const& paths);
// Frees the paths and the array; the variable becomes null.
void DisposePathArray(UHandle* array);

// Frees the outputs from entry first on and clears their data.
void DiscardRequestOutputs(std::vector<VIRefAttrEntry>& entries, std::size_t first);
void DiscardRequestOutputs(std::vector<RequestValue>& values, std::size_t first);
