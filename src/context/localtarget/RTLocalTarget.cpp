#include "context/localtarget/RTLocalTarget.h"

#include <cstring>

#include "context/execbehavior/RTExecBehavior.h"
#include "context/localtarget/CQLCStr.h"
#include "context/localtarget/LocalTargetProfile.h"
#include "context/localtarget/TargetMemInfo.h"
#include "data/variant/ZbVariantStringAPI.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZbString.h"
#include "platform/PlatformSystemInfo.h"
#include "platform/PlatformThreadTime.h"

static const char _rcsid_[] = "";

unsigned char const* const gCPUName[kCPUNameCount] = {
    reinterpret_cast<unsigned char const*>("\x0a" "InvalidCPU"), reinterpret_cast<unsigned char const*>("\x03" "68K"),
    reinterpret_cast<unsigned char const*>("\x07" "PowerPC"),    reinterpret_cast<unsigned char const*>("\x03" "X86"),
    reinterpret_cast<unsigned char const*>("\x05" "Sparc"),      reinterpret_cast<unsigned char const*>("\x06" "PARisc"),
    reinterpret_cast<unsigned char const*>("\x04" "MIPS"),       reinterpret_cast<unsigned char const*>("\x05" "Alpha"),
    reinterpret_cast<unsigned char const*>("\x03" "ARM"),
};

namespace {

MgErr SetCPUMonitoring(ZbVariant* input, ZbVariant**) {
    if (!input)
        return mgArgErr;
    int32_t on = 0;
    if (MgErr err = input->GetBool(&on))
        return err;
    if (on)
        ThreadTimeCounterInit();
    else
        ThreadTimeCounterUnInit();
    return mgNoErr;
}

MgErr GetCPUUsage(ZbVariant*, ZbVariant** output) {
    if (!output)
        return mgArgErr;
    double usage[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    ThreadTimeGetPrioritizedCPUUsage(&usage[0], &usage[1], &usage[2], &usage[3], &usage[4]);
    static char const* const kNames[5] = {"usageIdle", "usageLow", "usageNormal", "usageHigh", "usageTimeCritical"};
    MgErr err = mgNoErr;
    for (int i = 0; i < 5 && err == mgNoErr; ++i) {
        CQLCStr name(kNames[i]);
        err = ZbVariantSetDBLAttr(output, &name, usage[i]);
    }
    return err;
}

MgErr GetMemInfo(ZbVariant*, ZbVariant** output) {
    if (!output)
        return mgArgErr;
    TargetMemInfo info{};
    MgErr err = GetTargetMemInfo(&info);
    if (info.available < 0 && info.contiguous < 0 && info.total < 0)
        DebugStream("context/RTLocalTarget", __LINE__, _rcsid_, kDWarn)
            << "DoCommandGetMemInfoCommand: memory is less than 0";
    if (err != mgNoErr)
        return err;
    struct Figure {
        char const* name;
        int32_t value;
    } const figures[3] = {{"memAvailable", info.available}, {"memContiguous", info.contiguous}, {"memTotal", info.total}};
    for (int i = 0; i < 3 && err == mgNoErr; ++i) {
        CQLCStr name(figures[i].name);
        err = ZbVariantSetUI32Attr(output, &name, static_cast<uint32_t>(figures[i].value));
    }
    return err;
}

struct Command {
    char const* name;
    MgErr (*run)(ZbVariant* input, ZbVariant** output);
};

constexpr Command kCommands[] = {
    {kSetCPUMonitoringCommand, SetCPUMonitoring},
    {kGetCPUUsageCommand, GetCPUUsage},
    {kGetMemInfoCommand, GetMemInfo},
};

unsigned char* CopyName(unsigned char* buffer, unsigned char const* name) {
    if (buffer)
        PStrCpy(buffer, name);
    return buffer;
}

}  // namespace

int32_t RTLocalTarget::GetTargetKind() const {
    return 0;
}

MgErr RTLocalTarget::CallCommand(LStr** command, ZbVariant* input, ZbVariant** output) {
    if (!command || !*command || LStrLen(*command) > kTargetCommandLimit)
        return kTargetBadCommandErr;
    char name[kTargetCommandLimit + 1];
    LToCStr(*command, name);
    for (Command const& c : kCommands)
        if (std::strcmp(name, c.name) == 0)
            return c.run(input, output);
    return kTargetBadCommandErr;
}

MgErr RTLocalTarget::ClientCommand(LStr** command, ZbVariant* input, ZbVariant** output) {
    return CallCommand(command, input, output);
}

MgErr RTLocalTarget::GoOnline(ZBContext*, int32_t, int32_t) {
    return mgNoErr;
}

TargetExecBehavior* RTLocalTarget::IExecSubSystem(ZBContext*, int32_t, ZBContextBinding*) {
    return new RTEmbExecBehavior;
}

int32_t RTLocalTarget::CanTargetAppBeCalledFromProxyVI(ZBContext*) {
    return 1;
}

int32_t RTLocalTarget::OSCode(ZBContext*) {
    return kLocalTargetProfile.osCode;
}

int32_t RTLocalTarget::CPUCode(ZBContext*) {
    return kLocalTargetProfile.cpuCode;
}

unsigned char* RTLocalTarget::OSName(ZBContext*, unsigned char* buffer) {
    return CopyName(buffer, kLocalTargetProfile.osName);
}

unsigned char* RTLocalTarget::CPUName(ZBContext* context, unsigned char* buffer) {
    const int32_t code = CPUCode(context);
    return CopyName(buffer, gCPUName[code >= 0 && code < kCPUNameCount ? code : 0]);
}

unsigned char* RTLocalTarget::OSVersion(ZBContext*, unsigned char* buffer) {
    if (!buffer)
        return nullptr;
    CToPStr(getOSVersionString(), buffer);
    return buffer;
}

int32_t RTLocalTarget::AllowReentrantDebugging() const {
    return 0;
}
