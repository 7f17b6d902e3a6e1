// For the life of the object the descriptor families are registered and the
// descriptors reach the data operations; the services and hooks found come
// back after.
#pragma once

#include <gtest/gtest.h>

#include "data/DataTDServices.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDServices.h"

class DataServicesScope {
public:
    DataServicesScope() : m_saved(GetTDServices()) {
        EXPECT_EQ(EnsureProcessZone(), mgNoErr);
        RegisterTypeDescFamilies();
        InstallDataTDServices();
    }
    ~DataServicesScope() { GetTDServices() = m_saved; }
    DataServicesScope(DataServicesScope const&) = delete;
    DataServicesScope& operator=(DataServicesScope const&) = delete;

private:
    HookSlotsRestored const m_hooks;
    TDServices m_saved;
};
