// Whether a caller may reach an application property or method: a local
// caller always may; a remote one needs the context's
// "server.app.propertiesEnabled" and a descriptor without flag 0x8.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class AppRefCore;
class Connection;
class PropMethOptions;

enum : MgErr { kAppRemoteRefusedErr = 1032 };

// The method that runs the engine's internal debug commands.
inline constexpr int32_t kAppInternalCmdMethod = 2022;

// A remote peer reaches the internal debug commands only with
// "server.tcp.internalCmdAllowed" on and the context's TCP access list
// admitting its address; a local caller always does.
bool AppInternalCmdAdmitted(AppRefCore* app, PropMethOptions const& options, Connection const* conn);

MgErr AppPropRemoteCheck(AppRefCore* app, int32_t selector, PropMethOptions const& options);
MgErr AppMethRemoteCheck(AppRefCore* app, int32_t selector, PropMethOptions const& options);
