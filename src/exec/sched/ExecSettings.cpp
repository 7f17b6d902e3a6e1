/*
 * Configuration values are read into one shared settings object in two passes, a start pass and a
 * late pass. Each setting is stored with its compiled value when the configuration gives none.
 */
#include "exec/sched/ExecSettings.h"

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/threads/OccurrenceManager.h"

namespace {

void ReadLong(char const* key, std::atomic<int32_t>& setting, int32_t compiled) {
    int32_t value = compiled;
    ReadExecLong(key, &value);
    setting.store(value);
}

void ReadBoolean(char const* key, std::atomic<bool>& setting, bool compiled) {
    bool value = compiled;
    ReadExecBoolean(key, &value);
    setting.store(value);
}

}  // namespace

// Built on the first call; later calls return the same object.
ExecSettings& GetExecSettings() {
    static ExecSettings settings;
    return settings;
}

void ReadExecLong(char const* key, int32_t* value) {
    // Read into a copy, so a failed lookup leaves the caller's value alone: without a usable
    // FPUpdateRate the setting stays 10.
    int32_t v = *value;
    if (CfgGetDefault(kCfgLong, CfgKey(key).text, &v) == mgNoErr)
        *value = v;
}

void ReadExecBoolean(char const* key, bool* value) {
    *value = CfgGetBool(key, *value);
}

void ReadExecStartSettings() {
    ExecSettings& s = GetExecSettings();
    ReadLong("resettingDlgDelay", s.resettingDlgDelay, 1100);
    ReadLong("extFuncCatching", s.extFuncCatching, 1);
    // These two stores come before ReadHardWaitSettings, since made after it they would overwrite
    // whatever it put in the flags.
    gHardWaitVeryHigh.store(false);
    gHardWaitTimeCritical.store(true);
    ReadHardWaitSettings();
    ReadBoolean("checkQElements", s.checkQElements, false);
    ReadBoolean("useOldData", s.useOldData, true);
    ReadBoolean("useOldDataOnArrays", s.useOldDataOnArrays, true);
    ReadLong("resetWaitTimeoutMs", s.resetWaitTimeoutMs, 10000);
}

void ReadExecLateSettings() {
    ExecSettings& s = GetExecSettings();
    ReadLong("FPUpdateRate", s.fpUpdateRate, 10);
    ReadBoolean("FilterExec", s.filterExec, true);
}
