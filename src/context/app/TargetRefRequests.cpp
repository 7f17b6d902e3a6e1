#include "context/app/TargetRefRequests.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "context/app/HandleArray.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

void Discard(RequestValue& v) {
    if (!v.output || !v.data)
        return;
    switch (v.typeIndex) {
        case kBuiltinString:
            DSDisposeHandleAndNull(static_cast<UHandle*>(v.data));
            break;
        case kBuiltinPathArray:
            DisposePathArray(static_cast<UHandle*>(v.data));
            break;
        case kBuiltinPath:
            FDestroyPath(static_cast<Path_t***>(v.data));
            break;
        case kBuiltinVariant: {
            auto** variant = static_cast<ZbVariant**>(v.data);
            ZbVariantDestroy(*variant);
            *variant = nullptr;
            break;
        }
        case kBuiltinInt32:
        case kBuiltinAppRef:
            *static_cast<uint32_t*>(v.data) = 0;
            break;
        case kBuiltinBoolean:
            *static_cast<uint8_t*>(v.data) = 0;
            break;
        default:
            break;
    }
}

}  // namespace

int32_t PathArrayCount(UHandle array) {
    return HandleArrayCount(array);
}

Path_t** PathArrayElement(UHandle array, int32_t index) {
    if (index < 0 || index >= PathArrayCount(array))
        return nullptr;
    return static_cast<Path_t**>(HandleArrayElements(array)[index]);
}

namespace {

void DisposePathElement(void* element) {
    FDisposePath(static_cast<Path_t**>(element));
}

}  // namespace

MgErr SetPathArray(UHandle* array, std::vector<Path_t**> const& paths) {
    if (MgErr err = SetHandleArraySize(array, static_cast<int32_t>(paths.size()), DisposePathElement)) {
        for (Path_t** p : paths)
            FDisposePath(p);
        return err;
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        void*& element = HandleArrayElements(*array)[i];
        FDisposePath(static_cast<Path_t**>(element));
        element = paths[i];
    }
    return mgNoErr;
}

void DisposePathArray(UHandle* array) {
    if (!array || !*array)
        return;
    SetHandleArraySize(array, 0, DisposePathElement);
    DSDisposeHandleAndNull(array);
}

void DiscardRequestOutputs(std::vector<VIRefAttrEntry>& entries, std::size_t first) {
    for (std::size_t i = first; i < entries.size(); ++i)
        Discard(entries[i].value);
}

void DiscardRequestOutputs(std::vector<RequestValue>& values, std::size_t first) {
    for (std::size_t i = first; i < values.size(); ++i)
        Discard(values[i]);
}

void PropMethOptions::Set(uint32_t flags) {
    if (flags & ~kValid) {
        char text[16];
        std::snprintf(text, sizeof text, "%x", flags);
        DebugStream("server/appserver", __LINE__, _rcsid_, kDWarn) << "setting invalid options(" << text << ")";
    }
    m_flags = flags;
}

ZBObjNameRec::~ZBObjNameRec() {
    delete[] m_names[0];
    delete[] m_names[1];
}

MgErr ZBObjNameRec::SetName(int32_t which, char const* name) {
    char*& slot = m_names[which == 0 ? 0 : 1];
    char* copy = nullptr;
    if (name) {
        std::size_t const n = std::strlen(name) + 1;
        copy = new (std::nothrow) char[n];
        if (!copy)
            return mFullErr;
        std::memcpy(copy, name, n);
    }
    delete[] slot;
    slot = copy;
    return mgNoErr;
}
