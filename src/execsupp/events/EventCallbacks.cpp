#include "execsupp/events/EventCallbacks.h"

#include <cstring>
#include <vector>

#include "exec/dataspace/CallParamTable.h"
#include "exec/entry/VIEntryPoint.h"
#include "exec/sync/EventOracle.h"
#include "execsupp/events/EventQueue.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/events/EventCallbacks";
// Terminals that receive a value; the others are not filled.
constexpr int32_t kUserParamTerminal = 4, kEventDataTerminal = 5, kRefTerminal = 6, kCommonTerminal = 7;
// The common record from m_eSource on: source, type, time stamp, reference.
constexpr std::size_t kCommonSize = 4 * sizeof(uint32_t);

thread_local int32_t tDepth = 0;

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kModule, line, _rcsid_, level);
}

// The values copied into a call's terminals, freed with the instance.
class TerminalValues {
public:
    TerminalValues() = default;
    TerminalValues(TerminalValues const&) = delete;
    TerminalValues& operator=(TerminalValues const&) = delete;
    ~TerminalValues() {
        for (Value& v : m_values)
            DisposeEventDataCopy(v.type, v.data);
    }
    // A cleared datum of the type; null without memory.
    void* New(TDR const& type) {
        int32_t const size = type.DataSizeCore(0);
        void* const data = size >= 0 ? DSNewPClr(static_cast<uint32_t>(size > 0 ? size : 1)) : nullptr;
        if (data)
            m_values.push_back(Value{type, data});
        return data;
    }

private:
    struct Value {
        TDR type;
        void* data;
    };
    std::vector<Value> m_values;
};

struct CallInputs {
    QueuedEvent const& entry;
    TDR const& paramType;
    void* paramData;
};

// Copies the value of terminal t into data; false when the value cannot
// be converted to the terminal's type. A terminal without a value is left
// alone (true, *filled false).
bool CopyInput(int32_t t, TDR const& type, CallInputs const& in, void* data, bool* filled) {
    EventD const* const record = in.entry.event->DataPtr();
    *filled = true;
    switch (t) {
    case kUserParamTerminal:
        if (in.paramType.IsEmpty() || !in.paramData)
            break;
        return in.paramType.CopyDataConvert(type, in.paramData, data, 0) == mgNoErr;
    case kEventDataTerminal:
        if (record->m_eSource == kUserEventSource && record->m_eType == kUserEventType) {
            auto const* const fired = static_cast<UserEventFiredD const*>(record);
            return fired->m_typeRec && fired->m_typeRec->type.CopyDataConvert(type, fired->m_data, data, 0) == mgNoErr;
        }
        // No other event of this target carries data a callback could read.
        break;
    case kRefTerminal:
        if (type.DataSizeCore(0) != static_cast<int32_t>(sizeof in.entry.ref))
            return false;
        std::memcpy(data, &in.entry.ref, sizeof in.entry.ref);
        return true;
    case kCommonTerminal:
        if (type.DataSizeCore(0) != static_cast<int32_t>(kCommonSize))
            return false;
        std::memcpy(data, &record->m_eSource, kCommonSize);
        return true;
    default:
        break;
    }
    *filled = false;
    return true;
}

// Fills the call table of the clone from the front entry; false when the
// callback cannot be called.
bool FillTerminals(DSHeader* header, CallInputs const& in, TerminalValues* values) {
    auto* const vi = static_cast<VirtualInstrument*>(header->vi);
    auto* const table = static_cast<ParamTable*>(header->paramTable);
    if (!vi || !table)
        return false;
    ConnectorPane const pane(vi->GetConPaneTD());
    if (!pane.IsFunction())
        return false;
    for (int32_t t = 0; t < pane.Count(); ++t) {
        TDR const type = pane.Type(t);
        bool const output = (pane.Flags(t) & kIndicatorOnlyTerminal) != 0;
        bool const unused = type.IsEmpty() || type.IsVoid();
        if ((t >= kUserParamTerminal && output) || (t < kUserParamTerminal && !unused && !output)) {
            Report(__LINE__, kDPrintf) << "CallEventCallbackVI: Param " << t << " - tdIndOnlyMask wrong";
            return false;
        }
        ParamTableTerminal* const terminal = TableTerminal(table, t);
        terminal->value = nullptr;
        terminal->flags = kUnsetTerminal;
        if (unused)
            continue;
        void* const data = values->New(type);
        if (!data)
            return false;
        terminal->value = data;
        bool filled = false;
        if (!output && !CopyInput(t, type, in, data, &filled))
            return false;
        if (filled)
            terminal->flags = 0;
    }
    return BuildCallParamTable(&table->terminal[0], vi->GetConPaneTD()) == mgNoErr;
}

void Call(DSHeader* header, int32_t depth, CallInputs const& in) {
    TerminalValues values;
    if (!FillTerminals(header, in, &values))
        return;
    Report(__LINE__, kDPrintf) << "Firing event callback, vepp=" << DbgFmtPtr(header) << " "
                               << DbgFmtPtr(header->vi) << ", depth=" << depth;
    MgErr const err = ExecEntryPointCall(header, nullptr, 0);
    Report(__LINE__, kDPrintf) << "Finished event callback, vepp=" << DbgFmtPtr(header) << " "
                               << DbgFmtPtr(header->vi) << ", depth=" << depth << ", err=" << err;
    // The values go with the call: the table points at none of them after.
    auto* const table = static_cast<ParamTable*>(header->paramTable);
    ConnectorPane const pane(static_cast<VirtualInstrument*>(header->vi)->GetConPaneTD());
    for (int32_t t = 0; t < pane.Count(); ++t)
        TableTerminal(table, t)->value = nullptr;
}

}  // namespace

int32_t CallbackDepthOfThread() {
    return tDepth;
}

MgErr CallEventCallbackVI(QueueObject* queue, VIENTRYPOINT* callback, TDR const& paramType, void* paramData) {
    if (!queue || !callback)
        return mgArgErr;
    int32_t before = 0;
    {
        ThMutexLock lock(queue->CallbackLock());
        if (tDepth >= kMaxCallbackDepth)
            return mFullErr;
        before = queue->CallbackDepth()++;
    }
    ++tDepth;
    // Reserved without the callback lock: the wait for a clone may need the
    // user-interface thread.
    DSHeader* header = nullptr;
    int32_t index = -1;
    MgErr result = ReserveEntryPointDS(callback, &header, &index);
    if (!result) {
        QueuedEvent entry;
        if (queue->TakeFront(&entry))
            Call(header, before, CallInputs{entry, paramType, paramData});
        else
            Report(__LINE__, kDWarn) << "CallEventCallbackVI: No Event Data";
        result = ReleaseEntryPointDS(callback, header, index);
    }
    --tDepth;
    ThMutexLock lock(queue->CallbackLock());
    if (--queue->CallbackDepth() < 0) {
        Report(__LINE__, kDWarn) << "event callback insanity";
        queue->CallbackDepth() = 0;
    }
    return result;
}
