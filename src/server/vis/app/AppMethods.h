// The handler of the application methods (selectors 2000 to 2194): record 0
// of params is the return value, record i parameter i; a record without
// data is absent. conn: the requesting connection, null for a local call.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class AppRefCore;
class Connection;
class MethAsyncRef;
class PropMethOptions;
struct ZBObjParamRec;

enum : MgErr { kAppMethBadSelectorErr = 1036 };

MgErr AppDoMethodImplementation(AppRefCore* app, int32_t selector, int32_t n, ZBObjParamRec* params,
                                PropMethOptions const& options, unsigned char* errText, MethAsyncRef** async,
                                Connection const* conn);
