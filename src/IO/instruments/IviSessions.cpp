#include "IO/instruments/IviSessions.h"

#include <cctype>
#include <string>

#include "IO/instruments/IviAttributes.h"
#include "IO/instruments/IviDriver.h"
#include "IO/instruments/VisaNames.h"
#include "IO/instruments/VisaSessions.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "objmgr/core/OMDriverClasses.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/refnum/TDIORefnumKinds.h"

namespace {

// The object-manager class of an IVI refnum type of the map; null without.
OMClass* ClassOfEntry(DSTM const* map, int32_t entry) {
    TDR storage;
    TDR const* const type = VEntryType(map, entry, &storage);
    if (!type || !type->IsIVIRef())
        return nullptr;
    TDRIVIRefnum const ivi(type->GetTDImpPtr(), 1);
    return OMFindClassForId(TDROMId(ivi.GetRIDo()));
}

std::string PText(ConstPStr p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

bool SameIgnoringCase(std::string const& a, std::string const& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

extern "C" {

ViStatus IVISetToSpecificSesn(uint32_t refnum, DSTM const* map, int32_t specificEntry, int32_t classEntry) {
    OMClass* const classDriver = refnum ? ClassOfEntry(map, classEntry) : nullptr;
    if (!classDriver)
        return kIviNoSessionToSwitch;
    RefObjLock const lock;
    VisaSessionRecord* rec = nullptr;
    if (ViStatus const found = VFindOpenSesnRecord(refnum, &rec); found < 0)
        return found;
    if (!rec->iviDriver) {
        IviDriverInfo info;
        info.prefix = PText(OMClassName(classDriver));
        info.library = PathTextString(OMClassDriverPath(classDriver));
        if (MgErr err = IVIBindDriver(info, &rec->iviDriver))
            return err;
    }
    IviDriver& driver = *rec->iviDriver;
    LStrHandle prefix = nullptr;
    IVIGetStringAttr(driver.fns, rec->session, "", kIviSpecificPrefixAttr, &prefix);
    bool const reportedOne = prefix != nullptr;
    std::string const reported = VLStrText(prefix);
    DSDisposeHandle(reinterpret_cast<UHandle>(prefix));
    if (!reportedOne)
        return kIviNoSessionToSwitch;
    OMClass* const specific = ClassOfEntry(map, specificEntry);
    if (!specific || !SameIgnoringCase(PText(OMClassName(specific)), reported))
        return kIviSpecificMismatch;
    if (!driver.fns.getSpecificHandle)
        IVIBindSpecificHandleFn(driver);
    if (!driver.fns.getSpecificHandle)
        return kViErrorInvObject;
    ViStatus const status = driver.fns.getSpecificHandle(rec->session, &rec->specificSession);
    if (status == kViSuccess)
        rec->useSpecific = 1;
    return status;
}

ViStatus IVISetToClassSesn(uint32_t refnum) {
    RefObjLock const lock;
    VisaSessionRecord* rec = nullptr;
    if (VFindOpenSesnRecord(refnum, &rec) < 0)
        return kIviNoSessionToSwitch;
    rec->useSpecific = 0;
    return kViSuccess;
}

}  // extern "C"
