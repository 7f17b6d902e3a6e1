#include "manager/report/MGConfigSettings.h"

int32_t const gMGConfigDefaults[kMGConfigSettingsCount] = {
    0, 0, 0xB3B3B3, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0,  // 0 to 9
    0, 0, 0, 1, 1, 0, 1, 0, 0, 0,                       // 10 to 19
    0, 0, 0, 0, 0, 1, 1, 100, 1, 1,                     // 20 to 29
    1, 0, 1, 0, 0, 0, 0, 0, 1, 0,                       // 30 to 39
    0, 1, 1, 1, 0, 1, 100, 1,                           // 40 to 47
};
int32_t gMGConfigSettings[kMGConfigSettingsCount];
