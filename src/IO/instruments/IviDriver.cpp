#include "IO/instruments/IviDriver.h"

#include "manager/app/ExternalCode.h"

namespace {

MgErr Find(MODULE_ID library, std::string const& name, void** entry) {
    *entry = nullptr;
    return FindExternalSymbol(name.c_str(), &library, entry);
}

MgErr BindSpecific(IviDriver& d) {
    struct Row {
        char const* suffix;
        void** entry;
        bool required;
    };
    IviDriverFns& f = d.fns;
    Row const rows[] = {
        {"_SetAttributeViBoolean", reinterpret_cast<void**>(&f.setBoolean), true},
        {"_SetAttributeViString", reinterpret_cast<void**>(&f.setString), true},
        {"_SetAttributeViReal64", reinterpret_cast<void**>(&f.setReal64), true},
        {"_SetAttributeViInt32", reinterpret_cast<void**>(&f.setInt32), true},
        {"_GetAttributeViBoolean", reinterpret_cast<void**>(&f.getBoolean), true},
        {"_GetAttributeViString", reinterpret_cast<void**>(&f.getString), true},
        {"_GetAttributeViReal64", reinterpret_cast<void**>(&f.getReal64), true},
        {"_GetAttributeViInt32", reinterpret_cast<void**>(&f.getInt32), true},
        {"_SetAttributeViInt64", reinterpret_cast<void**>(&f.setInt64), false},
        {"_GetAttributeViInt64", reinterpret_cast<void**>(&f.getInt64), false},
        {"_ResetAttribute", reinterpret_cast<void**>(&f.resetAttribute), false},
        {"_GetError", reinterpret_cast<void**>(&f.getError), false},
        {"_GetSpecificDriverCHandle", reinterpret_cast<void**>(&f.getSpecificHandle), false},
    };
    for (Row const& row : rows) {
        MgErr const err = Find(f.library, d.info.prefix + row.suffix, row.entry);
        if (err && row.required)
            return err;
    }
    if (f.getError)
        return mgNoErr;
    Row const errorRows[] = {
        {"_GetErrorInfo", reinterpret_cast<void**>(&f.getErrorInfo), true},
        {"_error_message", reinterpret_cast<void**>(&f.errorMessage), true},
    };
    for (Row const& row : errorRows)
        if (MgErr err = Find(f.library, d.info.prefix + row.suffix, row.entry))
            return err;
    return mgNoErr;
}

MgErr BindEngine(IviDriver& d) {
    IviDriverFns& f = d.fns;
    f.engineStyle = 1;
    std::pair<std::string, void**> const rows[] = {
        {d.info.engineSet, reinterpret_cast<void**>(&f.engineSet)},
        {d.info.engineGet, reinterpret_cast<void**>(&f.engineGet)},
        {"Ivi_GetAttributeViString", reinterpret_cast<void**>(&f.engineGetString)},
        {"Ivi_ClearErrorInfo", reinterpret_cast<void**>(&f.clearErrorInfo)},
    };
    for (auto const& [name, entry] : rows)
        if (MgErr err = Find(f.library, name, entry))
            return err;
    return mgNoErr;
}

}  // namespace

IviDriverInfo IviParseDriverInfo(char const* info) {
    IviDriverInfo parsed;
    if (!info)
        return parsed;
    std::string* const parts[] = {&parsed.prefix, &parsed.library, &parsed.engineGet, &parsed.engineSet};
    for (int i = 0; i < 4; ++i) {
        if (i == 2 && parsed.library != kIviEngineLibrary)
            break;
        *parts[i] = info;
        info += parts[i]->size() + 1;
    }
    return parsed;
}

IviDriver::~IviDriver() {
    if (fns.specificLibrary)
        UnloadExternalLibrary(fns.specificLibrary);
    if (fns.library)
        UnloadExternalLibrary(fns.library);
}

MgErr IVIBindDriver(IviDriverInfo const& info, std::shared_ptr<IviDriver>* driver) {
    auto made = std::make_shared<IviDriver>();
    made->info = info;
    if (MgErr err = LoadExternalLibrary(info.library.c_str(), &made->fns.library, nullptr, 0)) {
        made->fns.library = nullptr;
        return err;
    }
    if (MgErr err = info.library == kIviEngineLibrary ? BindEngine(*made) : BindSpecific(*made))
        return err;
    *driver = std::move(made);
    return mgNoErr;
}

MgErr IVIBindSpecificHandleFn(IviDriver& driver) {
    IviDriverFns& f = driver.fns;
    if (!f.specificLibrary)
        if (MgErr err = LoadExternalLibrary(driver.info.library.c_str(), &f.specificLibrary, nullptr, 0)) {
            f.specificLibrary = nullptr;
            return err;
        }
    return Find(f.specificLibrary, driver.info.prefix + "_GetSpecificDriverCHandle",
                reinterpret_cast<void**>(&f.getSpecificHandle));
}
