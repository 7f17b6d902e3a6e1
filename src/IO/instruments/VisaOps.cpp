/*
 * Runs VISA library operations for compiled callers, each on the session that VOpSession finds for
 * a refnum. The simple ones hand their arguments to VOpCall, which makes the library call unless
 * the lookup status is negative. The others do the lookup themselves, because they choose an entry
 * by width, prepare a buffer or convert results around the call. Temporary handles and buffers
 * live for one call, and nothing is kept here between calls.
 */
#include "IO/instruments/VisaOps.h"

#include <cstring>
#include <string>

#include "IO/instruments/VisaNames.h"
#include "IO/instruments/VisaOpsSupport.h"
#include "manager/path/PathText.h"

namespace {

// One of the four low bits is enough to refuse a mask: 0x30 passes, 0x31 gives kViErrorInvMask.
constexpr uint16_t kFormattedBufferMask = 0x0F;

// The C text of a path for a file transfer; 2 when there is none.
template <class Call>
ViStatus WithPathText(Path_t** path, Call call) {
    // The text handle belongs to this function and is disposed as soon as call returns, so call
    // must not keep the pointer it is given.
    UHandle text = PathToCString(path);
    if (!text)
        return mFullErr;
    ViStatus const status = call(reinterpret_cast<char const*>(*text));
    DSDisposeHandle(text);
    return status;
}

// The two file operations differ only in their entry. The session is looked up first, so a refnum
// that fails costs no path conversion.
ViStatus FileTransfer(VisaEntry which, uint32_t refnum, Path_t** path, uint32_t count, uint32_t* returned,
                      DSTM const* map, int32_t entry) {
    ViSession session = 0;
    ViStatus const status = VOpSession(refnum, map, entry, &session);
    if (status < 0)
        return status;
    return WithPathText(path, [&](char const* text) { return VisaCall(which, session, text, count, returned); });
}

}  // namespace

// Fetches into a fixed buffer and stores the text up to the first NUL. A positive library status
// is not passed on: the result is kViSuccess for an empty text, else whatever VOpStoreText
// returns.
ViStatus VGetAttrString(ViSession session, ViAttr attr, LStrHandle* text) {
    // The spare byte stays 0 even if the library fills kViDescSize bytes, so the buffer still ends
    // in a NUL.
    char buffer[kViDescSize + 1] = {};
    ViStatus const status = VisaCall(kViGetAttribute, session, attr, static_cast<void*>(buffer));
    if (status < 0)
        return status;
    size_t const length = strnlen(buffer, kViDescSize);
    if (length == 0)
        return kViSuccess;
    // A length of kViDescSize means that no NUL came within the limit. This is reported, and the
    // text is stored all the same.
    if (length > kViDescSize - 1)
        VOpReportInternal(__LINE__, "Attribute string length must be 255 or less");
    return VOpStoreText(text, buffer, length);
}

extern "C" {

ViStatus VisaAssertTrigger(uint32_t refnum, uint16_t protocol, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViAssertTrigger, protocol);
}

ViStatus VisaReadSTB(uint32_t refnum, uint16_t* status, DSTM const* map, int32_t entry) {
    // The library writes into a local, so a positive status, which VISA uses for success with a
    // remark, leaves *status as it was too.
    uint16_t value = 0;
    ViStatus const result = VOpCall(refnum, map, entry, kViReadSTB, &value);
    if (result == kViSuccess && status)
        *status = value;
    return result;
}

ViStatus VisaClear(uint32_t refnum, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViClear);
}

// Reads one value at a bus offset. The width code picks both the entry and the receiving local, so
// the library gets a pointer to a cell of the width it writes.
ViStatus VisaInXX(uint32_t refnum, uint16_t space, ViBusAddress offset, void* value, DSTM const* map, int32_t entry,
                  int32_t width) {
    ViSession session = 0;
    ViStatus const found = VOpSession(refnum, map, entry, &session);
    // The lookup has already run when the width is judged: an unknown code makes no bus access and
    // returns the lookup's status, which can be success.
    VisaEntry const which = VOpWidthEntry(width, kViIn8);
    if (found < 0 || which == kVisaEntryCount)
        return found;
    uint32_t word = 0;
    uint16_t half = 0;
    uint8_t byte = 0;
    ViStatus status;
    if (width == kVisaWidth8)
        status = VisaCall(which, session, space, offset, &byte);
    else if (width == kVisaWidth16)
        status = VisaCall(which, session, space, offset, &half);
    else
        status = VisaCall(which, session, space, offset, &word);
    // A positive status leaves value alone just as a failure does. The wider values go through
    // memcpy, so value needs no particular alignment.
    if (status == kViSuccess && value) {
        if (width == kVisaWidth8)
            *static_cast<uint8_t*>(value) = byte;
        else if (width == kVisaWidth16)
            std::memcpy(value, &half, sizeof half);
        else
            std::memcpy(value, &word, sizeof word);
    }
    return status;
}

ViStatus VisaOutXX(uint32_t refnum, uint16_t space, ViBusAddress offset, void const* value, DSTM const* map,
                   int32_t entry, int32_t width) {
    ViSession session = 0;
    ViStatus const found = VOpSession(refnum, map, entry, &session);
    VisaEntry const which = VOpWidthEntry(width, kViOut8);
    if (found < 0 || which == kVisaEntryCount)
        return found;
    uint32_t word = 0;
    uint16_t half = 0;
    uint8_t byte = 0;
    if (value) {
        if (width == kVisaWidth8)
            byte = *static_cast<uint8_t const*>(value);
        else if (width == kVisaWidth16)
            std::memcpy(&half, value, sizeof half);
        else
            std::memcpy(&word, value, sizeof word);
    }
    // Each branch passes a variable of its own type. One shared uint32_t would change the argument
    // type with which the 8-bit and 16-bit entries are called.
    if (width == kVisaWidth8)
        return VisaCall(which, session, space, offset, byte);
    if (width == kVisaWidth16)
        return VisaCall(which, session, space, offset, half);
    return VisaCall(which, session, space, offset, word);
}

// Moves a block from the bus straight into the array's data. The array must be sized before the
// call because the library writes into it; afterwards its length is touched only on failure.
ViStatus VisaMInXX(uint32_t refnum, uint16_t space, ViBusAddress offset, int32_t count, DSHandle* array,
                   int32_t width, DSTM const* map, int32_t entry) {
    ViSession session = 0;
    ViStatus const found = VOpSession(refnum, map, entry, &session);
    VisaEntry const which = VOpWidthEntry(width, kViMoveIn8);
    if (found < 0 || which == kVisaEntryCount)
        return found;
    // Takes the place of a missing array, so the bus is still read and the data is then dropped.
    DSHandle local = nullptr;
    DSHandle* const target = array ? array : &local;
    // A negative count is taken as 0, and the library call is still made, with 0 elements.
    int32_t const n = count < 0 ? 0 : count;
    ViStatus status = VOpSizeArray(target, width, n);
    if (status == mgNoErr) {
        status = VisaCall(which, session, space, offset, static_cast<ViBusSize>(n),
                          static_cast<void*>(VOpArrayData(*target)));
        // With a count of 100, kViErrorIo leaves 100 elements, while kViErrorTmo sets the length
        // to 0. The caller gets the library's status, not that of this resize.
        if (status < 0 && status != kViErrorRawWrProtViol && status != kViErrorIo)
            VOpSizeArray(target, width, 0);
    }
    // local is still null when the caller gave an array, so the caller's own handle is not
    // disposed here.
    DSDisposeHandle(local);
    return status;
}

ViStatus VisaMOutXX(uint32_t refnum, uint16_t space, ViBusAddress offset, DSHandle array, int32_t width,
                    DSTM const* map, int32_t entry) {
    // The length test comes before the lookup, so an empty array neither binds the library nor
    // opens the refnum.
    int32_t const n = VOpArrayLength(array);
    if (n <= 0)
        return kViSuccess;
    ViSession session = 0;
    ViStatus const found = VOpSession(refnum, map, entry, &session);
    VisaEntry const which = VOpWidthEntry(width, kViMoveOut8);
    if (found < 0 || which == kVisaEntryCount)
        return found;
    // The size counts elements, not bytes: 10 values of width code 7 pass 10, although they take
    // 40 bytes.
    return VisaCall(which, session, space, offset, static_cast<ViBusSize>(n),
                    static_cast<void const*>(VOpArrayData(array)));
}

// Undoes one VisaLock. VISA counts nested locks on a session, so each successful lock needs its
// own unlock.
ViStatus VisaUnlock(uint32_t refnum, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViUnlock);
}

// The library writes the allocated offset directly into *offset, and that value is what
// VisaMemFree takes later.
ViStatus VisaMemAlloc(uint32_t refnum, ViBusSize size, ViBusAddress* offset, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViMemAlloc, size, offset);
}

ViStatus VisaMemFree(uint32_t refnum, ViBusAddress offset, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViMemFree, offset);
}

// The mask is judged before the lookup, so a refused mask returns without opening the refnum.
ViStatus VisaSetBuf(uint32_t refnum, uint16_t mask, uint32_t size, DSTM const* map, int32_t entry) {
    if (mask & kFormattedBufferMask)
        return kViErrorInvMask;
    return VOpCall(refnum, map, entry, kViSetBuf, mask, size);
}

ViStatus VisaFlush(uint32_t refnum, uint16_t mask, DSTM const* map, int32_t entry) {
    if (mask & kFormattedBufferMask)
        return kViErrorInvMask;
    return VOpCall(refnum, map, entry, kViFlush, mask);
}

// srcWidth and dstWidth go to the library as they are. They are VISA's own widths, not the codes
// 5, 6 and 7 that VOpWidthEntry maps.
ViStatus VisaMove(uint32_t refnum, uint16_t srcSpace, ViBusAddress srcOffset, uint16_t srcWidth, uint16_t dstSpace,
                  ViBusAddress dstOffset, uint16_t dstWidth, ViBusSize length, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViMove, srcSpace, srcOffset, srcWidth, dstSpace, dstOffset, dstWidth, length);
}

ViStatus VisaGPIBREN(uint32_t refnum, uint16_t mode, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViGpibControlREN, mode);
}

// response is handed to the library itself, without the local and the status test that VisaReadSTB
// puts in between.
ViStatus VisaCommandQuery(uint32_t refnum, uint16_t mode, uint32_t command, uint32_t* response, DSTM const* map,
                          int32_t entry) {
    return VOpCall(refnum, map, entry, kViVxiCommandQuery, mode, command, response);
}

// VOpCall deduces its argument types from what is passed, so the parameter types matter: making
// mode an int would change the type that reaches VisaCall.
ViStatus VisaAssertIntSig(uint32_t refnum, int16_t mode, uint32_t statusId, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViAssertIntrSignal, mode, statusId);
}

ViStatus VisaAssertUtilSig(uint32_t refnum, uint16_t line, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViAssertUtilSignal, line);
}

// A mapping made here is taken down by VisaUnMapTrigger with the same source and destination.
ViStatus VisaMapTrigger(uint32_t refnum, int16_t source, int16_t destination, uint16_t mode, DSTM const* map,
                        int32_t entry) {
    return VOpCall(refnum, map, entry, kViMapTrigger, source, destination, mode);
}

ViStatus VisaUnMapTrigger(uint32_t refnum, int16_t source, int16_t destination, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViUnmapTrigger, source, destination);
}

ViStatus VisaGpibControlAtn(uint32_t refnum, uint16_t mode, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViGpibControlATN, mode);
}

ViStatus VisaGpibPassControl(uint32_t refnum, uint16_t primary, uint16_t secondary, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViGpibPassControl, primary, secondary);
}

ViStatus VisaGpibSIC(uint32_t refnum, DSTM const* map, int32_t entry) {
    return VOpCall(refnum, map, entry, kViGpibSendIFC);
}

// Bytes go from the device into the file that path names, and count is the most to transfer.
// VisaWriteFromFile is the reverse direction.
ViStatus VisaReadToFile(uint32_t refnum, Path_t** path, uint32_t count, uint32_t* returned, DSTM const* map,
                        int32_t entry) {
    return FileTransfer(kViReadToFile, refnum, path, count, returned, map, entry);
}

ViStatus VisaWriteFromFile(uint32_t refnum, Path_t** path, uint32_t count, uint32_t* returned, DSTM const* map,
                           int32_t entry) {
    return FileTransfer(kViWriteFromFile, refnum, path, count, returned, map, entry);
}

ViStatus VisaGpibCommand(uint32_t refnum, LStrHandle command, uint32_t* returned, DSTM const* map, int32_t entry) {
    // A null command is refused before the lookup, while a handle to an empty string still reaches
    // the library, with length 0.
    if (!command)
        return mgArgErr;
    ViSession session = 0;
    ViStatus const status = VOpSession(refnum, map, entry, &session);
    // Stricter than VOpCall: a positive lookup status ends the operation here as well.
    if (status != kViSuccess)
        return status;
    // The copy keeps the full length, so NUL bytes inside the command are sent. It must live until
    // the call returns, since only its pointer is passed.
    std::string const text = VLStrText(command);
    return VisaCall(kViGpibCommand, session, static_cast<void const*>(text.data()), static_cast<uint32_t>(text.size()),
                    returned);
}

ViStatus VisaSetAttribute(uint32_t refnum, ViAttr attr, uint32_t value, DSTM const* map, int32_t entry) {
    // VisaGetAttribute answers the same case with kViErrorInvObject instead of mgArgErr.
    if (!refnum)
        return mgArgErr;
    return VOpCall(refnum, map, entry, kViSetAttribute, attr, static_cast<ViAttrState>(value));
}

// typeCode decides where the library writes. Strings and Booleans land in a local and are
// converted; for the other codes the library writes into value itself, which must be large enough
// for the attribute.
ViStatus VisaGetAttribute(uint32_t refnum, ViAttr attr, void* value, int32_t typeCode, DSTM const* map,
                          int32_t entry) {
    if (!refnum)
        return kViErrorInvObject;
    ViSession session = 0;
    ViStatus const found = VOpSession(refnum, map, entry, &session);
    if (found < 0)
        return found;
    if (typeCode == kVisaAttrString)
        return VGetAttrString(session, attr, static_cast<LStrHandle*>(value));
    if (typeCode == kVisaAttrBoolean) {
        // A VISA Boolean has 16 bits and the caller's has one byte, so reading straight into value
        // would write past it. The byte is set whatever the status is; a flag of 0xFFFF gives 0.
        uint16_t flag = 0;
        ViStatus const status = VisaCall(kViGetAttribute, session, attr, static_cast<void*>(&flag));
        if (value)
            *static_cast<uint8_t*>(value) = flag == 1 ? 1 : 0;
        return status;
    }
    return VisaCall(kViGetAttribute, session, attr, value);
}

ViStatus VisaStatusDesc(uint32_t refnum, ErrorIOClust const* error, LStrHandle* text, DSTM const* map,
                        int32_t entry) {
    ViSession session = 0;
    // The lookup's status is not used: when the library cannot be bound, for example, session
    // stays 0 and the description is still asked for.
    VOpSession(refnum, map, entry, &session);
    char buffer[kViDescSize + 1] = {};
    ViStatus const status = VisaCall(kViStatusDesc, session, error ? error->code : 0, static_cast<char*>(buffer));
    if (status < 0)
        return status;
    size_t const length = strnlen(buffer, kViDescSize);
    if (length > kViDescSize - 1)
        VOpReportInternal(__LINE__, "VisaStatusDesc, len(" + std::to_string(length) + ") > 255");
    // Unlike VGetAttrString, a successful store here returns the library's own status, so a
    // positive one reaches the caller.
    if (text && VOpStoreText(text, buffer, length) != mgNoErr)
        return mFullErr;
    return status;
}

// The access key is an output of shared locks only. An exclusive lock passes two null keys and,
// when it succeeds, leaves *accessKey as it was.
ViStatus VisaLock(uint32_t refnum, uint32_t timeout, uint32_t lockType, LStrHandle requestedKey,
                  LStrHandle* accessKey, DSTM const* map, int32_t entry) {
    // Nulls the handle after disposing of it, so the caller is not left pointing at freed memory.
    auto dropKey = [accessKey] {
        if (accessKey) {
            DSDisposeHandle(reinterpret_cast<UHandle>(*accessKey));
            *accessKey = nullptr;
        }
    };
    ViSession session = 0;
    ViStatus status = VOpSession(refnum, map, entry, &session);
    if (status < 0) {
        dropKey();
        return status;
    }
    bool const shared = lockType == kViSharedLock;
    // A long string has a count but no closing NUL. This copy supplies the NUL that the library
    // needs, and it must outlive the call.
    std::string const requested = VLStrText(requestedKey);
    char key[kViDescSize + 1] = {};
    // With a null requested key VISA makes up a key itself, whereas an existing but empty string
    // is passed on as an empty C text.
    status = VisaCall(kViLock, session, lockType, timeout,
                      static_cast<char const*>(shared && requestedKey ? requested.c_str() : nullptr),
                      static_cast<char*>(shared && accessKey ? key : nullptr));
    if (status < 0) {
        dropKey();
        return status;
    }
    if (shared && accessKey) {
        size_t const length = strnlen(key, kViDescSize);
        if (length > kViDescSize - 1)
            VOpReportInternal(__LINE__, "keyOut length should never exceed 255");
        if (VOpStoreText(accessKey, key, length) != mgNoErr)
            return mFullErr;
    }
    return status;
}

// Sizes the array for the whole request, lets the library fill it, then fits it to what came: a
// length of 64 with 18 bytes returned ends at 18.
ViStatus VisaUSBCtrlIn(uint32_t refnum, uint16_t value, uint16_t index, int16_t requestType, int16_t request,
                       uint16_t length, DSHandle* array, DSTM const* map, int32_t entry) {
    ViSession session = 0;
    ViStatus status = VOpSession(refnum, map, entry, &session);
    if (status < 0)
        return status;
    DSHandle local = nullptr;
    DSHandle* const target = array ? array : &local;
    if (VOpSizeArray(target, kVisaWidth8, length) != mgNoErr) {
        DSDisposeHandle(local);
        return mFullErr;
    }
    // Starts at 0, so a failure that reports no count empties the array.
    uint16_t returned = 0;
    status = VisaCall(kViUsbControlIn, session, requestType, request, value, index, length,
                      static_cast<void*>(length ? VOpArrayData(*target) : nullptr), &returned);
    // The cap at length keeps the array from claiming more bytes than were allocated for the
    // request.
    if (returned != length)
        VOpSizeArray(target, kVisaWidth8, returned < length ? returned : length);
    DSDisposeHandle(local);
    return status;
}

ViStatus VisaUSBCtrlOut(uint32_t refnum, uint16_t value, uint16_t index, int16_t requestType, int16_t request,
                        DSHandle array, DSTM const* map, int32_t entry) {
    ViSession session = 0;
    ViStatus const status = VOpSession(refnum, map, entry, &session);
    if (status != kViSuccess)
        return status;
    int32_t const n = VOpArrayLength(array);
    // The transfer's length field has 16 bits: without this limit 65536 bytes would become 0 in
    // the cast below.
    if (n > 0xFFFF)
        return kViErrorInvLength;
    // An empty array passes length 0 and a null pointer, which makes a control transfer without a
    // data stage.
    return VisaCall(kViUsbControlOut, session, requestType, request, value, index, static_cast<uint16_t>(n),
                    static_cast<void const*>(n ? VOpArrayData(array) : nullptr));
}

}  // extern "C"
