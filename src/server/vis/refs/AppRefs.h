// Application references as compiled code, the C interface and the TCP
// server use them: release and comparison of cookies, the pending list of
// an application object and the VI server's activity test.
#pragma once

#include <cstdint>

#include "context/app/AppRefCore.h"
#include "manager/report/MgErr.h"

extern "C" {

// 1 when the cookie resolves to nothing, else the object's ReleaseAppRef.
MgErr ZBAppRefRelease(ZBAppReference_t* ref);
// 1 when equal cookies or the same object; 0 when either resolves to
// nothing; else the first object's Equal.
int32_t CompareZBAppRefs(ZBAppReference_t* a, ZBAppReference_t* b);
MgErr ZBAppGetAppServices(void);

}  // extern "C"

MgErr VIRefTypeCastRef(VIReference_t* ref, TDR const& from, TDR const& to, int32_t a, unsigned char*** out,
                       unsigned char* errText, TypeCastAsyncRef** async);

// Links the reference at the tail of the object's pending list.
void AsyncRefListAppend(AppRefCore* app, AsyncRef* ref);
// 0 when it was removed, 1 when it was not in the list.
int32_t AsyncRefListRemove(AppRefCore* app, AsyncRef* ref);

// A live VI reference or a live TCP connection exists.
bool VIServerInUse();
