#include "server/panel/FPObserver.h"

MgErr LocalFPObserver::SendAttrVector(AppRefCore*, VirtualInstrument*, ZBObjReference_t, int32_t, uint32_t,
                                      ZBObjParamRec*, PropMethOptions const&, PropAsyncRefBase** out, int32_t*,
                                      uint32_t*, unsigned char*) {
    if (out)
        *out = nullptr;
    return mgNoErr;
}
