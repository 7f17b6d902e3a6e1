// The real-time controller the engine itself runs on: the only concrete
// target. It reports the fixed platform identity, gives every context a
// real-time execution behaviour and answers three commands reporting CPU
// load by priority and memory figures.
#pragma once

#include "context/target/ZBTarget.h"

// The commands the local target runs, by their exact names.
inline constexpr char kSetCPUMonitoringCommand[] = "SetCPUMonitoring";
inline constexpr char kGetCPUUsageCommand[] = "GetCPUUsage";
inline constexpr char kGetMemInfoCommand[] = "GetMemInfo";

class RTLocalTarget : public ZBTarget {
public:
    using ZBTarget::ZBTarget;

    int32_t GetTargetKind() const override;
    // "SetCPUMonitoring", "GetCPUUsage" and "GetMemInfo" (case-sensitive, at
    // most 99 characters); any other name 1429.
    MgErr CallCommand(LStr** command, ZbVariant* input, ZbVariant** output) override;
    MgErr ClientCommand(LStr** command, ZbVariant* input, ZbVariant** output) override;
    MgErr GoOnline(ZBContext* context, int32_t on, int32_t flags) override;
    // A new RTEmbExecBehavior, count 0, for every context.
    TargetExecBehavior* IExecSubSystem(ZBContext* context, int32_t flags, ZBContextBinding* binding) override;
    int32_t CanTargetAppBeCalledFromProxyVI(ZBContext* context) override;
    int32_t OSCode(ZBContext* context) override;
    int32_t CPUCode(ZBContext* context) override;
    // Null for a null buffer.
    unsigned char* OSName(ZBContext* context, unsigned char* buffer) override;
    unsigned char* CPUName(ZBContext* context, unsigned char* buffer) override;
    unsigned char* OSVersion(ZBContext* context, unsigned char* buffer) override;
    int32_t AllowReentrantDebugging() const override;
};
