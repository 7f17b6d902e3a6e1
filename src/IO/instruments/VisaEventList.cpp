#include "IO/instruments/VisaEventList.h"

#include "manager/report/DebugStream.h"

namespace {

static const char _rcsid_[] = "";

int32_t Count(UHandle list) {
    return list && *list ? *reinterpret_cast<int32_t const*>(*list) : 0;
}

ViEventType* Types(UHandle list) {
    return reinterpret_cast<ViEventType*>(*list + sizeof(int32_t));
}

uint32_t SizeFor(int32_t n) {
    return static_cast<uint32_t>(sizeof(int32_t) + static_cast<size_t>(n) * sizeof(ViEventType));
}

}  // namespace

int32_t VFindEventType(UHandle list, ViEventType type) {
    int32_t const n = Count(list);
    for (int32_t i = 0; i < n; ++i)
        if (Types(list)[i] == type)
            return i;
    return -1;
}

MgErr VAppendEventType(UHandle* list, ViEventType type) {
    int32_t const n = Count(*list);
    if (n >= kVisaMaxEventTypes)
        return mFullErr;
    if (DSSetHandleSizeOrNewHandle(list, SizeFor(n + 1)) != mgNoErr || !*list)
        return mFullErr;
    *reinterpret_cast<int32_t*>(**list) = n + 1;
    Types(*list)[n] = type;
    return mgNoErr;
}

MgErr VAddEnabledEvent(UHandle* list, ViEventType type) {
    return VFindEventType(*list, type) >= 0 ? mgNoErr : VAppendEventType(list, type);
}

MgErr VRemoveEventAt(UHandle* list, int32_t at, ViEventType type) {
    int32_t const n = Count(*list);
    if (at < 0 || at >= n || Types(*list)[at] != type) {
        DebugStream("IO/instruments/VisaEventList", __LINE__, _rcsid_, kDWarn)
            << "event type at " << at << " does not match passed in event of " << type;
        return mgArgErr;
    }
    if (n == 1) {
        VDisposeEventList(list);
        return mgNoErr;
    }
    Types(*list)[at] = Types(*list)[n - 1];
    *reinterpret_cast<int32_t*>(**list) = n - 1;
    return DSSetHandleSize(*list, SizeFor(n - 1));
}

MgErr VRemoveEnabledEvent(UHandle* list, ViEventType type) {
    int32_t const at = VFindEventType(*list, type);
    return at < 0 ? mgNoErr : VRemoveEventAt(list, at, type);
}

void VDisposeEventList(UHandle* list) {
    DSDisposeHandle(*list);
    *list = nullptr;
}

std::vector<ViEventType> VListedEventTypes(UHandle list) {
    int32_t const n = Count(list) < kVisaMaxEventTypes ? Count(list) : kVisaMaxEventTypes;
    return n > 0 ? std::vector<ViEventType>(Types(list), Types(list) + n) : std::vector<ViEventType>();
}
