// Every front-panel object value of a data space to one client: a
// kFPServerDCOUpdate per entry of its front-panel data-object table.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class FPServerConnection;

// The values under the client's server reference; the first send error
// stops them and is returned.
MgErr FPPSendDCOValues(FPServerConnection* conn, DSHeader const* ds, uint32_t viRefS);
