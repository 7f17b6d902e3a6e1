#include "context/app/TargetRefRequests.h"

#include "data/ZbVariant.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"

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
    return array && *array ? *reinterpret_cast<int32_t const*>(*array) : 0;
}

Path_t** PathArrayElement(UHandle array, int32_t index) {
    if (index < 0 || index >= PathArrayCount(array))
        return nullptr;
    return reinterpret_cast<Path_t***>(*array + kPathArrayElementOffset)[index];
}

MgErr SetPathArray(UHandle* array, std::vector<Path_t**> const& paths) {
    const auto n = static_cast<uint32_t>(paths.size());
    UHandle made = DSNewHClr(static_cast<uint32_t>(kPathArrayElementOffset) + n * sizeof(Path_t**));
    if (!made) {
        for (Path_t** p : paths)
            FDisposePath(p);
        return mFullErr;
    }
    *reinterpret_cast<int32_t*>(*made) = static_cast<int32_t>(n);
    for (uint32_t i = 0; i < n; ++i)
        reinterpret_cast<Path_t***>(*made + kPathArrayElementOffset)[i] = paths[i];
    DisposePathArray(array);
    *array = made;
    return mgNoErr;
}

void DisposePathArray(UHandle* array) {
    if (!array || !*array)
        return;
    for (int32_t i = 0; i < PathArrayCount(*array); ++i)
        FDisposePath(PathArrayElement(*array, i));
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
