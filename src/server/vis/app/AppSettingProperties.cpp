#include "server/vis/app/AppSettingProperties.h"

#include "linker/base/LoadState.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/report/MGConfigSettings.h"

namespace {

// The base-layer word of token 348.
constexpr int32_t kMGWordToken348 = 40;

// A setting no configuration key loads; false at start.
int32_t gAppSetting96 = 0;

enum class Store : uint8_t {
    Bool,           // non-zero becomes 1
    Byte,           // the byte as given
    WriteKey,       // 1 or 0, also written to the key of the token
    WriteUnlessDef  // 1 or 0; the key written when it differs from the default, else removed
};

struct SettingRow {
    uint32_t selector;
    int32_t* (*word)();
    Store store;
    int32_t token;
    int32_t (*def)();
};

constexpr SettingRow kRows[] = {
    {63, [] { return &gZBConfigSettings.token255; }, Store::Bool, 0, nullptr},
    {77, [] { return &gUnattended; }, Store::Bool, 0, nullptr},
    // written back at shut-down by the preferences
    {82, [] { return &gZBConfigSettings.showStartupDialog; }, Store::Bool, 0, nullptr},
    {83, [] { return &gZBConfigSettings.token352; }, Store::Byte, 0, nullptr},
    {96, [] { return &gAppSetting96; }, Store::Bool, 0, nullptr},
    // the web server's POST switch
    {98, [] { return &gZBConfigSettings.token358; }, Store::WriteKey, 358, nullptr},
    {107, [] { return &gMGConfigSettings[kMGWordToken348]; }, Store::WriteUnlessDef, 348,
     [] { return gMGConfigDefaults[kMGWordToken348]; }},
};

SettingRow const* Row(uint32_t selector) {
    for (SettingRow const& r : kRows)
        if (r.selector == selector)
            return &r;
    return nullptr;
}

// Writes the key of the token, or with remove takes it out (an absent key
// is no error). A token without a key has nowhere to go.
MgErr WriteKey(int32_t token, int32_t on, bool remove) {
    // The key's text is the thread's buffer: a copy for the call.
    unsigned char key[256];
    ConstPStr const name = CfgToken(token);
    for (int32_t i = 0; i <= name[0]; ++i)
        key[i] = name[i];
    if (key[0] == 0)
        return mgNoErr;
    if (!remove)
        return CfgWrite(kCfgBoolean, key, &on);
    MgErr const err = CfgRemove(kCfgBoolean, key);
    return err == kCfgNoValueErr ? MgErr{mgNoErr} : err;
}

}  // namespace

bool IsAppSettingProperty(uint32_t selector) {
    return Row(selector) != nullptr;
}

MgErr GetAppSettingProperty(uint32_t selector, void* data) {
    SettingRow const* const r = Row(selector);
    if (!r)
        return mgArgErr;
    *static_cast<uint8_t*>(data) = *r->word() != 0 ? 1 : 0;
    return mgNoErr;
}

MgErr SetAppSettingProperty(uint32_t selector, void const* data) {
    SettingRow const* const r = Row(selector);
    if (!r)
        return mgArgErr;
    uint8_t const value = *static_cast<uint8_t const*>(data);
    int32_t const on = value != 0 ? 1 : 0;
    int32_t* const word = r->word();
    switch (r->store) {
        case Store::Bool: *word = on; return mgNoErr;
        case Store::Byte: *word = value; return mgNoErr;
        case Store::WriteKey: *word = on; return WriteKey(r->token, on, false);
        case Store::WriteUnlessDef: *word = on; return WriteKey(r->token, on, on == (r->def() != 0));
    }
    return mgNoErr;
}
