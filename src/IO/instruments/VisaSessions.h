// VISA and IVI sessions on refnum objects: the session record of each refnum
// that holds a session, explicit and implicit open, numbered duplicates of a
// resource ("name (1)", "name (2)", numbers reused once free), sessions opened
// elsewhere and registered, refnum to session and back, close and dispose.
// Records are kept by the refnum's 32-bit id, under the refnum registry's
// lock; a refnum the registry no longer lists reaches no record.
#pragma once

#include <cstdint>
#include <memory>

#include "IO/instruments/VisaTypes.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class DSTM;
class IviDriver;
struct UnitAccessRec;

// Record flags.
enum : uint32_t {
    kVisaFlagDirect = 0x01,
    kVisaFlagGpib = 0x02,
    kVisaFlagEventContext = 0x04,
    kVisaFlagMapped = 0x08,
    kVisaFlagSwap = 0x10,
};

struct VisaSessionRecord {
    LStrHandle name;
    uint32_t reserved;
    ViSession session;
    ViSession specificSession;
    ViAddr mappedAddress;
    ViBusSize mappedSize;
    uint16_t mappedSpace;
    ViBusAddress mappedOffset;
    int32_t remote;
    ViJobId jobId;
    uint32_t flags;  // bits 24 to 31: the GPIB board with kVisaFlagGpib
    UnitAccessRec* unit;
    int32_t completionEnabled;
    UHandle eventList;
    int32_t useSpecific;
    // The IVI driver bound for the session, released when the record goes.
    std::shared_ptr<IviDriver> iviDriver;
    // The refnum's kind (3 IVI, 4 VISA) and the first refnum of its resource
    // for a numbered duplicate (0 otherwise).
    int32_t kind;
    uint32_t parent;
};

inline constexpr int32_t kVisaImplicitAccessMode = 4;

// The record of a listed refnum (null: none); lock: take the registry's lock
// (callers that hold it pass false; the lock is owner-recursive). With a type
// and no session, a VISA refnum is opened with access mode 4 and time-out 0,
// an IVI one never. 0xBFFF000E for a null, unlisted or recordless refnum;
// otherwise 0 or the open's warning.
ViStatus VFindSesnRecord(uint32_t refnum, TDR const* type, VisaSessionRecord** record, bool lock);
// VFindSesnRecord with the type of the map's entry (VEntryType).
ViStatus VFindEntrySesnRecord(uint32_t refnum, DSTM const* map, int32_t entry, VisaSessionRecord** record, bool lock);
// The record of a refnum with an open session, none opened here; the
// caller holds the registry's lock. 0xBFFF000E also for a record without a
// session.
ViStatus VFindOpenSesnRecord(uint32_t refnum, VisaSessionRecord** record);
// The session word of the refnum's record (0 on error).
ViStatus VGetSesn(uint32_t refnum, TDR const* type, ViSession* session);
ViStatus VisaOpenCore(uint32_t refnum, ViAccessMode mode, uint32_t timeout, TDR const* type, uint32_t* refnumOut,
                      int32_t duplicate, bool lock);
ViStatus VNewSesnCore(LStrHandle name, ViSession session, uint32_t* refnum, TDR const* type, bool lock);
ViStatus VDisposeSesnCore(uint32_t refnum, bool lock);
// The refnum of a session: the first listed one holding it, else a new
// "temp (n)" refnum; reg: the dispose becomes the refnum's cleanup.
ViStatus SesnToCookieCore(ViSession session, TDR const& type, uint32_t* refnum, int32_t reg);
// The lowest free duplicate number of a resource: its name's records
// "name (n)" that hold a session take theirs.
int32_t VNextChildNumber(LStrHandle name);
// "name (n)" into a new handle.
MgErr VAppendSesnSuffix(LStrHandle name, int32_t n, LStrHandle* out);
// The records left at shutdown: each VISA session closed once, every record
// freed.
void VCloseAllSessions();
// Under the registry's lock: the record of a listed refnum (null for none),
// and the record made empty when there is none (null without memory or for
// an unlisted refnum).
VisaSessionRecord* VRecordOf(uint32_t refnum);
VisaSessionRecord* VRecordFor(uint32_t refnum);
// Whether the refnum is listed and has a record that holds a session.
bool VIsLiveSession(uint32_t refnum);

extern "C" {

ViStatus VisaOpen(uint32_t refnum, ViAccessMode mode, uint32_t timeout, DSTM const* map, int32_t entry,
                  uint32_t* refnumOut, int32_t duplicate);
ViStatus VisaClose(uint32_t refnum);
ViStatus VNewSesn(LStrHandle name, ViSession session, uint32_t* refnumOut, DSTM const* map, int32_t entry);
ViStatus VDisposeSesn(uint32_t refnum);
ViStatus VCookieToSesn(uint32_t refnum, ViSession* session);
ViStatus SesnToCookieDSTM(ViSession session, DSTM const* map, int32_t entry, uint32_t* refnumOut);
// 1 when the refnum is known and has a record, else 0.
int32_t VIsSesnOpen(uint32_t refnum);
// {int32 count, count x refnum} of the refnums holding a session.
MgErr VGetAllOpenSessions(UHandle list);

}  // extern "C"

// The type of an entry of a data-space type map; null map or entry: none.
TDR const* VEntryType(DSTM const* map, int32_t entry, TDR* storage);
