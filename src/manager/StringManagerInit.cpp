#include "manager/StringManagerInit.h"

#include "manager/path/PathManager.h"
#include "manager/text/StringSupport.h"
#include "manager/time/TimeManager.h"

extern "C" {

MgErr InitStringSupport(void) {
    MgErr const err = InitStringValues();
    TimeMgrRefreshLocaleTime();
    if (err)
        return err;
    return InitPathConstants();
}

void UninitStringSupport(void) {
    TimeMgrDisposeLocaleTime();
    UninitPathConstants();
    UninitStringValues();
}

}  // extern "C"
