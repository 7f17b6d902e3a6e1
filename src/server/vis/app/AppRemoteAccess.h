// Whether a caller may reach an application property or method: a local
// caller always may; a remote one needs the context's
// "server.app.propertiesEnabled" and a descriptor without flag 0x8.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class AppRefCore;
class PropMethOptions;

enum : MgErr { kAppRemoteRefusedErr = 1032 };

MgErr AppPropRemoteCheck(AppRefCore* app, int32_t selector, PropMethOptions const& options);
MgErr AppMethRemoteCheck(AppRefCore* app, int32_t selector, PropMethOptions const& options);
