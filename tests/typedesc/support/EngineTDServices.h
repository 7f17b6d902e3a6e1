// The services of the layers above that the built-in type table's entries
// need (the .NET names, the automation comparison), installed as the engine
// installs them for the life of the holder; the services before come back.
#pragma once

#include "diagram/AutoRIDoKindCmp.h"
#include "dotnet/DNTypeDescServices.h"
#include "typedesc/core/TDServices.h"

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
    TDServices m_saved;
};
