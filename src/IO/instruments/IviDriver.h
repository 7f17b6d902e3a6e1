// The functions of an IVI driver bound by name for one session: the driver
// library named by the driver information string (prefix, library file,
// and for the engine-style library "ivi.dll" its generic get and set
// functions), its typed attribute functions looked up as the prefix
// followed by a suffix. A bound driver keeps its libraries loaded until its
// last holder lets go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "IO/instruments/VisaTypes.h"
#include "manager/report/MgErr.h"
#include "platform/PlatformModules.h"

inline constexpr char kIviEngineLibrary[] = "ivi.dll";

using IviGetInt32 = ViStatus (*)(ViSession, char const*, ViAttr, int32_t*);
using IviGetInt64 = ViStatus (*)(ViSession, char const*, ViAttr, int64_t*);
using IviGetReal64 = ViStatus (*)(ViSession, char const*, ViAttr, double*);
using IviGetString = ViStatus (*)(ViSession, char const*, ViAttr, int32_t, char*);
using IviGetBoolean = ViStatus (*)(ViSession, char const*, ViAttr, uint16_t*);
using IviSetInt32 = ViStatus (*)(ViSession, char const*, ViAttr, int32_t);
using IviSetInt64 = ViStatus (*)(ViSession, char const*, ViAttr, int64_t);
using IviSetReal64 = ViStatus (*)(ViSession, char const*, ViAttr, double);
using IviSetString = ViStatus (*)(ViSession, char const*, ViAttr, char const*);
using IviSetBoolean = ViStatus (*)(ViSession, char const*, ViAttr, uint16_t);
using IviResetAttribute = ViStatus (*)(ViSession, char const*, ViAttr);
using IviGetError = ViStatus (*)(ViSession, ViStatus*, int32_t, char*);
using IviGetErrorInfo = ViStatus (*)(ViSession, ViStatus*, ViStatus*, char*);
using IviErrorMessage = ViStatus (*)(ViSession, ViStatus, char*);
using IviGetSpecificHandle = ViStatus (*)(ViSession, ViSession*);
// The engine style: generic get (option flags, output), generic set (option
// flags, then the value as its type passes it), string get, error reset.
using IviEngineGet = ViStatus (*)(ViSession, char const*, ViAttr, int32_t, void*);
using IviEngineSet = ViStatus (*)(ViSession, char const*, ViAttr, int32_t, ...);
using IviEngineGetString = ViStatus (*)(ViSession, char const*, ViAttr, int32_t, int32_t, char*);
using IviClearErrorInfo = ViStatus (*)(ViSession);

// The 22 entries of a session's driver table.
struct IviDriverFns {
    MODULE_ID library;
    MODULE_ID specificLibrary;
    IviEngineGet engineGet;
    IviEngineSet engineSet;
    IviEngineGetString engineGetString;
    IviGetError getError;
    IviGetErrorInfo getErrorInfo;
    IviErrorMessage errorMessage;
    IviClearErrorInfo clearErrorInfo;
    IviGetInt32 getInt32;
    IviGetInt64 getInt64;
    IviGetReal64 getReal64;
    IviGetString getString;
    IviGetBoolean getBoolean;
    IviSetInt32 setInt32;
    IviSetInt64 setInt64;
    IviSetReal64 setReal64;
    IviSetString setString;
    IviSetBoolean setBoolean;
    IviResetAttribute resetAttribute;
    IviGetSpecificHandle getSpecificHandle;
    uint16_t engineStyle;
};

// The driver information string's parts.
struct IviDriverInfo {
    std::string prefix;
    std::string library;
    std::string engineGet;
    std::string engineSet;
};

// The consecutive C strings of the information (two, four for "ivi.dll").
IviDriverInfo IviParseDriverInfo(char const* info);

class IviDriver {
public:
    IviDriver() = default;
    ~IviDriver();
    IviDriver(IviDriver const&) = delete;
    IviDriver& operator=(IviDriver const&) = delete;

    IviDriverFns fns{};
    IviDriverInfo info;
};

// Loads and binds the driver; the loader's or the lookup's error, and then
// nothing stays loaded.
MgErr IVIBindDriver(IviDriverInfo const& info, std::shared_ptr<IviDriver>* driver);
// Loads the library again for "_GetSpecificDriverCHandle" and binds it.
MgErr IVIBindSpecificHandleFn(IviDriver& driver);
