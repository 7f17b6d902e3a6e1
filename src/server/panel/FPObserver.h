// The panel observers of a VI: a chain, from the VI's first observer on, of
// the places its front panel is shown (the local one, remote panels and a
// development host's panel). Object properties and methods go to them; the
// observers of statuses 2, 3 and 4 send their answers back to the caller.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class AppRefCore;
class Connection;
class PropAsyncRefBase;
class PropMethOptions;
class VirtualInstrument;
struct ZBObjParamRec;

class FPObserver {
public:
    FPObserver() = default;
    virtual ~FPObserver() = default;
    FPObserver(FPObserver const&) = delete;
    FPObserver& operator=(FPObserver const&) = delete;

    virtual bool IsRemotePanelObserver() { return false; }
    virtual bool IsPublishingDataToRemoteObserver() { return false; }
    virtual Connection* GetConnection() { return nullptr; }
    // Carries an object's property vector to where the panel lives; 0, 55
    // with a pending reference in *out, or an error.
    virtual MgErr SendAttrVector(AppRefCore* app, VirtualInstrument* vi, ZBObjReference_t ref, int32_t classId,
                                 uint32_t n, ZBObjParamRec* params, PropMethOptions const& options,
                                 PropAsyncRefBase** out, int32_t* errCode, uint32_t* errIndex,
                                 unsigned char* errText) = 0;
    virtual int32_t GetVIRefS() { return 0; }

    // Whether the observer's answers come back to the caller.
    bool Answers() const { return status == 2 || status == 3 || status == 4; }

    FPObserver* next = nullptr;
    int32_t status = 0;
};

// The panel of the VI on this target, which has none to show: nothing to
// carry.
class LocalFPObserver final : public FPObserver {
public:
    MgErr SendAttrVector(AppRefCore* app, VirtualInstrument* vi, ZBObjReference_t ref, int32_t classId, uint32_t n,
                         ZBObjParamRec* params, PropMethOptions const& options, PropAsyncRefBase** out,
                         int32_t* errCode, uint32_t* errIndex, unsigned char* errText) override;
};
