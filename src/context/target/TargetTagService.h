// The I/O-name (tag) service of a target. Instrument I/O supplies the service
// that holds tag registrations through its factory; until it is installed a
// target holds this one, which has none.
#pragma once

#include "manager/report/MgErr.h"

class ZBContext;

class TargetTagService {
public:
    TargetTagService() = default;
    virtual ~TargetTagService() = default;
    TargetTagService(TargetTagService const&) = delete;
    TargetTagService& operator=(TargetTagService const&) = delete;

    // Called by the target's UnInit before the service is deleted.
    virtual MgErr UnInit() { return mgNoErr; }
    // Forgets every registration made by the context.
    virtual MgErr ForgetContextRegistrations(ZBContext*) { return mgNoErr; }
};

using TargetTagServiceFactory = TargetTagService* (*)();

// Null brings back the service without registrations.
void InstallTargetTagServiceFactory(TargetTagServiceFactory factory);
// A new, empty service for a target.
TargetTagService* NewTargetTagService();
