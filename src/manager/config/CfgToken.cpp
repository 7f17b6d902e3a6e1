#include "manager/config/CfgToken.h"

#include "manager/format/PrintfEntry.h"
#include "manager/report/HookCensus.h"

namespace {

HookSlot<CfgTokenKeyProc> gCfgTokenKey{"config.SetCfgTokenKeyProc"};

}  // namespace

void SetCfgTokenKeyProc(CfgTokenKeyProc proc) {
    gCfgTokenKey.store(proc);
}

ConstPStr CfgToken(int32_t token) {
    thread_local unsigned char key[256];
    key[0] = 0;
    CfgTokenKeyProc const lookup = gCfgTokenKey.load();
    if (lookup && lookup(token, key) != 0)
        PPrintf(key, reinterpret_cast<unsigned char const*>("token%ld"), token);
    return key;
}
