#include "manager/config/ZBConfigSettings.h"

zbConfigRec gZBConfigSettings;
