// Services of the layers above the context layer that contexts use: the VI
// server's access-list builders and the service locator. Those layers
// install them at start-up; until then each use gives the answer stated
// with it. Read on the user-interface thread only.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

struct ContextServices {
    // ZBSSpecifyTcpAccess and ZBSSpecifyVIAccess: compile the access text into
    // *list (a null text frees the list and clears it). Without them: the
    // list is freed and stays null.
    MgErr (*specifyTcpAccess)(CPStrHandle text, UHandle* list) = nullptr;
    MgErr (*specifyVIAccess)(CPStrHandle text, UHandle* list) = nullptr;
    // TSRegisterServiceName: publishes (register 1) or deletes (0) the name at
    // the service locator on this machine. Without it: nothing, 0.
    MgErr (*registerServiceName)(int32_t reg, uint16_t port, LStr const* const* name) = nullptr;
};

ContextServices& GetContextServices();
