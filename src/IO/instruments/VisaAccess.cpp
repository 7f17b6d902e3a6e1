#include "IO/instruments/VisaAccess.h"

#include <string>

#include "IO/instruments/GpibUnits.h"
#include "IO/instruments/VisaLib.h"
#include "IO/instruments/VisaNames.h"
#include "exec/sync/UnitAccess.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/refnum/TDIORefnumKinds.h"

ViStatus VGetGPIBUnit(uint32_t refnum, VisaSessionRecord const* record, int32_t* board) {
    *board = -1;
    if (record && record->session) {
        if (record->flags & kVisaFlagGpib)
            *board = static_cast<int32_t>(record->flags >> 24);
        return kViSuccess;
    }
    GenericRefObject const* obj = RefObjFindIndex(refnum);
    if (obj && obj->parent)
        obj = obj->parent;
    std::string const name = obj ? VLStrText(obj->name) : std::string();
    uint16_t type = 0;
    uint16_t number = 0;
    if (!name.empty() && VisaCall(kViParseRsrc, gDefaultRMSesn.load(), name.c_str(), &type, &number) >= 0 &&
        (type == kViIntfGpib || type == kViIntfGpibVxi))
        *board = number;
    return kViSuccess;
}

extern "C" {

ViStatus VisaAccess(uint32_t const* refnum, int32_t* result, QElement* element, int32_t fn, int32_t noUnit) {
    int32_t ignored = 0;
    int32_t& out = result ? *result : ignored;
    out = kUnitDone;
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    if (!refnum || !*refnum)
        return kViErrorInvObject;
    int32_t board = -1;
    {
        RefObjLock const lock;
        if (!RefObjFindIndex(*refnum))
            return kViErrorInvObject;
        VGetGPIBUnit(*refnum, VRecordOf(*refnum), &board);
        if (board < 0) {
            if (noUnit)
                return kViSuccess;
            VisaSessionRecord* const rec = VRecordFor(*refnum);
            if (rec && !rec->unit)
                rec->unit = NewUnitAccessRec(kGpibUnitRecordSize);
            if (!rec || !rec->unit)
                return mFullErr;
            out = UnitAccess(rec->unit, element, fn);
            return kViSuccess;
        }
    }
    return GPIBUnitAccess(board, result, element, fn);
}

ViStatus VisaCallNeedsUnitAccess(uint32_t refnum, uint32_t* refnumOut, LStrHandle name, int32_t* board,
                                 DSTM const* map, int32_t entry) {
    int32_t ignored = 0;
    int32_t& out = board ? *board : ignored;
    out = -1;
    if (ViStatus const status = VisaEnsureLoaded())
        return status;
    if (!VLStrText(name).empty()) {
        TDR storage;
        TDR const* type = VEntryType(map, entry, &storage);
        uint32_t made = 0;
        if (MgErr err = RefObjFindOrAdd(name, &made, type ? *type : TDR(TDRVisaRefnum()), false, true, nullptr))
            return err;
        refnum = made;
        if (refnumOut)
            *refnumOut = made;
    }
    if (!refnum)
        return kViErrorInvObject;
    RefObjLock const lock;
    if (!RefObjFindIndex(refnum))
        return kViErrorInvObject;
    return VGetGPIBUnit(refnum, VRecordOf(refnum), &out);
}

}  // extern "C"
