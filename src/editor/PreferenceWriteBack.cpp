#include "editor/PreferenceWriteBack.h"

#include "editor/appres/PrefCommit.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"

MgErr WriteBackBoolPreference(int32_t token, int32_t current, int32_t def) {
    // The key's text is the thread's buffer: keep a copy over the calls.
    unsigned char key[256];
    ConstPStr const name = CfgToken(token);
    for (int32_t i = 0; i <= name[0]; ++i)
        key[i] = name[i];
    // A token that names no key has nowhere to go.
    if (key[0] == 0)
        return kCfgNoValueErr;
    int32_t stored = def;
    MgErr const read = CfgGetDefault(kCfgBoolean, key, &stored);
    int32_t const on = current != 0;
    if ((stored != 0) == on)
        return read;
    return CommitChangedValue(kCfgBoolean, key, &on, on == (def != 0));
}

void SaveChangedPreferences() {
    WriteBackBoolPreference(kShowStartupDialogToken, gZBConfigSettings.showStartupDialog,
                            gZBConfigDefaults.showStartupDialog);
    WriteBackBoolPreference(kRestoreWindowsToken, gZBConfigSettings.restoreWindows,
                            gZBConfigDefaults.restoreWindows);
}
