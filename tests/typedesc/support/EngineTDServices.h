// The services of the layers above that the built-in type table's entries
// need (the .NET names, the automation comparison), installed as the engine
// installs them for the life of the holder; the services and hooks before
// come back.
#pragma once

#include "diagram/nodes/AutomationNodes.h"
#include "dotnet/DNTypeDescServices.h"
#include "support/HookSlotsRestored.h"
#include "typedesc/core/descriptor/TDServices.h"

class EngineTDServices {
public:
    EngineTDServices() : m_saved(GetTDServices()) {
        InstallAutoRIDoServices();
        InstallDotNetTDServices();
    }
    ~EngineTDServices() { GetTDServices() = m_saved; }
    EngineTDServices(EngineTDServices const&) = delete;
    EngineTDServices& operator=(EngineTDServices const&) = delete;

private:
    HookSlotsRestored const m_hooks;
    TDServices m_saved;
};
