#include "exec/timedloop/TimedLoopProcs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "exec/sched/ExecVIServices.h"
#include "exec/timedloop/AlarmsLibrary.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"

namespace {

constexpr char kBindSource[] = "Loading zbalarms.dll";
constexpr size_t kMaxAlarmName = 255;

// Decimal text to a number; text that is not a number reads as 0.
int32_t ReadKind(char const* text, size_t n) {
    if (!text || n == 0 || n > 9)
        return 0;
    int32_t value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int32_t ReadKind(char const* text) {
    return text ? ReadKind(text, std::strlen(text)) : 0;
}

std::string LStrText(LStr** h) {
    if (!h || !*h || (*h)->cnt <= 0)
        return {};
    return std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt));
}

int32_t ReadKind(LStr** h) {
    std::string const text = LStrText(h);
    return ReadKind(text.data(), text.size());
}

// Replaces the handle's text; the handle is made when there is none.
MgErr SetLStrText(LStr*** h, std::string const& text) {
    auto* raw = reinterpret_cast<UHandle*>(h);
    uint32_t const size = static_cast<uint32_t>(offsetof(LStr, str) + text.size());
    if (MgErr err = DSSetHandleSizeOrNewHandle(raw, size))
        return err;
    (**h)->cnt = static_cast<int32_t>(text.size());
    std::memcpy((**h)->str, text.data(), text.size());
    return mgNoErr;
}

void SetError(ZBErrorCluster* error, MgErr code, char const* source) {
    if (!error)
        return;
    error->status = 1;
    error->code = code;
    SetLStrText(&error->source, source);
}

void FreeScratch(AlarmScratch& scratch) {
    if (scratch.handle)
        DSDisposeHandle(static_cast<UHandle>(scratch.handle));
    scratch.handle = nullptr;
}

bool NeedsTickTimer(int32_t kind) {
    return kind == 1 || kind == 6;
}

// Binds when nothing was bound yet; the bind's error.
MgErr BindOnce() {
    return AlarmsModuleOpen() ? mgNoErr : LoadProcAddresses();
}

MgErr Reserve(char const* alarmName, int32_t* alarm, ZBErrorCluster* error, void* alarmParam, int32_t namePrefix,
              void* source, int32_t kind, int32_t skipSource) {
    if (MgErr err = LoadProcAddresses()) {
        SetError(error, err, kBindSource);
        return 7;
    }
    AlarmEntries const e = AlarmsBound();
    AlarmScratch scratch{};
    if (!skipSource) {
        if (NeedsTickTimer(kind) || kind == 2) {
            auto const newSource = kind == 2 ? e.tsrcNewTSC : e.tsrcNewTickTimer;
            if (newSource)
                newSource(source, &scratch, error);
            else
                SetError(error, kTimedLoopEntryMissing, kBindSource);
        } else if (kind < 3 || kind > 5) {
            SetError(error, kTimedLoopBadTimingSource, "Invalid timing source type");
            return mgNoErr;
        }
    }
    if (error->status)
        alarm[kAlarmRefWord] = kAlarmRefNoSource;
    std::string name = std::to_string(namePrefix);
    std::string const own = alarmName ? alarmName : "";
    name = name.size() + own.size() > kMaxAlarmName ? own.substr(0, kMaxAlarmName) : name + own;
    if (e.alarmNew && AlarmsModuleOpen() && !error->status) {
        e.alarmNew(name.c_str(), alarmParam, alarm, error);
        if (error->status)
            alarm[kAlarmRefWord] = kAlarmRefNoAlarm;
    }
    FreeScratch(scratch);
    return mgNoErr;
}

MgErr Unreserve(int32_t* alarm, ZBErrorCluster* error, void* source, int32_t kind, int32_t skipSource) {
    AlarmEntries const e = AlarmsBound();
    AlarmScratch scratch{};
    if (!skipSource && alarm[kAlarmRefWord] != kAlarmRefNoSource && (NeedsTickTimer(kind) || kind == 2)) {
        if (e.tsrcDeleteName)
            e.tsrcDeleteName(source, &scratch, error);
        else
            SetError(error, kTimedLoopEntryMissing, kBindSource);
    }
    if (alarm[kAlarmRefWord] >= 0) {
        if (e.alarmDelete)
            e.alarmDelete(alarm, error);
        else
            SetError(error, kTimedLoopEntryMissing, kBindSource);
    }
    FreeScratch(scratch);
    return mgNoErr;
}

}  // namespace

int32_t ScheduleWait(uintptr_t a, uintptr_t, uintptr_t c) {
    if (MgErr err = BindOnce())
        return err;
    AlarmEntries const e = AlarmsBound();
    return e.wait ? e.wait(a, c) : 0;
}

MgErr TimedLoopReserveUnreserveProc(char const* alarmName, int32_t* alarm, ZBErrorCluster* error, void* alarmParam,
                                    int32_t namePrefix, void* source, char const* sourceKind, int32_t skipSource,
                                    int32_t reserve) {
    if (!alarm || !error)
        return mgArgErr;
    int32_t const kind = ReadKind(sourceKind);
    if (!reserve)
        return Unreserve(alarm, error, source, kind, skipSource);
    error->status = 0;
    error->code = 0;
    return Reserve(alarmName, alarm, error, alarmParam, namePrefix, source, kind, skipSource);
}

MgErr TimedLoopActivateAlarm(int32_t* alarm, ZBTimedLoopParams* params, int32_t mode, DSHeader* ds,
                             int32_t noSuffix) {
    if (MgErr err = BindOnce())
        return err;
    if (!alarm || !params)
        return mgArgErr;
    int32_t const primaryText = ReadKind(params->primaryKind);
    int32_t const primary = primaryText == 3 ? 1 : primaryText == 4 ? 2 : 0;
    int32_t secondary = 4;
    if (mode == 1 || mode == 2) {
        std::string const text = LStrText(params->secondaryKind);
        int32_t const kind = ReadKind(text.data(), text.size());
        if (text.empty())
            secondary = 3;
        else if (kind == 3 || kind == 4)
            secondary = kind - 2;
        else {
            SetError(&params->error, kTimedLoopBadTimingSource, "Bad secondary timing source");
            return kTimedLoopBadTimingSource;
        }
    }
    int32_t nameExtended = 0;
    VirtualInstrument const* vi = ds ? static_cast<VirtualInstrument const*>(ds->vi) : nullptr;
    if (vi && (ExecVIFlags3(vi) & kVIFlag3Clone) && !noSuffix) {
        std::string const name = LStrText(params->alarmName) + ":" + std::to_string(alarm[kAlarmRefWord]);
        if (MgErr err = SetLStrText(&params->alarmName, name))
            return err;
        nameExtended = 1;
    }
    if (AlarmEntries const e = AlarmsBound(); e.alarmActivate)
        e.alarmActivate(alarm, params, primary, secondary, mode, nameExtended);
    return mgNoErr;
}

MgErr TimedLoopDeActivateAlarm(uintptr_t a, uintptr_t b) {
    if (MgErr err = BindOnce())
        return err;
    if (AlarmEntries const e = AlarmsBound(); e.alarmDeActivate)
        e.alarmDeActivate(a, b);
    return mgNoErr;
}

MgErr TimedLoopAbortAlarm(uintptr_t a, uintptr_t b) {
    if (MgErr err = BindOnce())
        return err;
    if (AlarmEntries const e = AlarmsBound(); e.alarmAbort)
        e.alarmAbort(a, b);
    return mgNoErr;
}

namespace {

// Hands the source's handle to the destination, freeing the one the
// destination had of its own (owned, or its buffer, not one lent to it).
void MoveNodeHandle(ZBTimedDataNode* from, ZBTimedDataNode* to) {
    bool const ownsOld = to->ownsHandle || to->word140 == 0;
    if (to->handle && to->handle != from->handle && ownsOld)
        DSDisposeHandle(reinterpret_cast<UHandle>(to->handle));
    to->handle = from->handle;
    from->handle = nullptr;
}

}  // namespace

MgErr DataNodeSpecialCopy(ZBTimedDataNode* from, ZBTimedDataNode* to) {
    if (!from || !to)
        return mgNoErr;
    std::memcpy(to->words, from->words, sizeof to->words);
    if (from->ownsHandle) {
        MoveNodeHandle(from, to);
        to->ownsHandle = from->ownsHandle;
        to->word140 = from->word140;
        return mgNoErr;
    }
    if (from->word140 != 0) {
        MoveNodeHandle(from, to);
        to->word140 = from->word140;
        to->ownsHandle = 0;
        return mgNoErr;
    }
    to->word140 = from->word140;
    to->ownsHandle = 0;
    if (to->handle && *to->handle) {
        **to->handle = 0;
    }
    return mgNoErr;
}

MgErr InstallTimedLoopGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(789, ScheduleWait),           ZB_GEN_SLOT(790, TimedLoopReserveUnreserveProc),
        ZB_GEN_SLOT(791, TimedLoopActivateAlarm), ZB_GEN_SLOT(792, TimedLoopDeActivateAlarm),
        ZB_GEN_SLOT(793, TimedLoopAbortAlarm),    ZB_GEN_SLOT(823, DataNodeSpecialCopy),
    };
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
