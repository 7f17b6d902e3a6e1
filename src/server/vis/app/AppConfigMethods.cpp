#include "server/vis/app/AppConfigMethods.h"

#include <atomic>
#include <cstring>
#include <string>

#include "context/app/AppRefCore.h"
#include "context/app/TargetAppRefs.h"
#include "context/app/ZBContext.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "server/base/ZBObjLookups.h"
#include "server/base/ZBObjRecords.h"
#include "server/vis/app/AppMethodParams.h"
#include "server/vis/app/AppRemoteAccess.h"
#include "server/vis/app/AppServerHooks.h"

namespace {

constexpr int32_t kAppClassId = 1;

enum : int32_t { kGetConfig = 2083, kSetConfig = 2108, kGetTargetConfig = 2109, kSetTargetConfig = 2110 };

// New connections read the settings on other threads.
void Exchange(int32_t& setting, int32_t const* in, int32_t* out) {
    std::atomic_ref<int32_t> live(setting);
    int32_t const old = in ? live.exchange(*in ? *in : 1) : live.load();
    if (out)
        *out = old;
}

bool KeyOf(AppMethodParams const& p, unsigned char (&key)[256]) {
    LStrHandle const* const h = p.As<LStrHandle>(1);
    int32_t const n = h ? LHStrLen(*h) : 0;
    if (n == 0 || n > 255)
        return false;
    key[0] = static_cast<unsigned char>(n);
    std::memcpy(key + 1, (**h)->str, static_cast<size_t>(n));
    return true;
}

// A remote peer reads a secret (a password, a key) only where it may also
// write that configuration: with remote administration allowed.
bool SecretRefused(unsigned char const* key, int32_t writer, PropMethOptions const& options) {
    return !options.IsLocalCaller() && CfgKeyIsSecret(std::string(key + 1, key + 1 + key[0])) &&
           MethTestFlags(kAppClassId, writer, 0, kZBDescNotRemote);
}

MgErr Read(ZBContext* context, bool own, unsigned char const* key, AppMethodParams const& p) {
    // Without an output the answer still tells whether the key is there.
    LStrHandle local = nullptr;
    LStrHandle* const given = p.As<LStrHandle>(2);
    LStrHandle* const out = given ? given : &local;
    MgErr const err = !own     ? TargetAppContextGetConfig(context, kCfgLStr, key, out)
                      : context ? context->CfgGetDefault(kCfgLStr, key, out)
                                : MgErr{kCfgNoValueErr};
    if (local)
        DSDisposeHandle(reinterpret_cast<UHandle>(local));
    return err;
}

MgErr Write(ZBContext* context, bool own, unsigned char const* key, AppMethodParams const& p) {
    LStrHandle const* const value = p.As<LStrHandle>(2);
    if (!value)
        return mgArgErr;
    uint8_t const* const memory = p.As<uint8_t>(3);
    int32_t const inMemory = memory && *memory ? 1 : 0;
    if (!own)
        return TargetAppContextSetConfig(context, kCfgLStr, key, *value, inMemory);
    return context ? context->CfgWrite(kCfgLStr, key, *value, inMemory) : MgErr{kCfgNoValueErr};
}

}  // namespace

MgErr AppExchangePingSettings(AppMethodParams const& p) {
    Exchange(gZBConfigSettings.token336, p.As<int32_t>(1), p.As<int32_t>(2));
    Exchange(gZBConfigSettings.token337, p.As<int32_t>(3), p.As<int32_t>(4));
    return mgNoErr;
}

MgErr AppConfigMethod(AppRefCore* app, int32_t selector, AppMethodParams const& p, PropMethOptions const& options) {
    unsigned char key[256];
    if (!KeyOf(p, key))
        return mgArgErr;
    ZBContext* const context = app ? app->GetContext() : nullptr;
    bool const own = selector == kGetConfig || selector == kSetConfig;
    if (selector == kSetConfig || selector == kSetTargetConfig) {
        MgErr const err = Write(context, own, key, p);
        // A written key may be part of the access configuration.
        if (!err)
            TSAccessChanged(context);
        return err;
    }
    if (SecretRefused(key, own ? kSetConfig : kSetTargetConfig, options))
        return kAppRemoteRefusedErr;
    return Read(context, own, key, p);
}
