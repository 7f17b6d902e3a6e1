/*
 * Converts a datum by reading it into memory in the input form and writing it out in the other,
 * then produces the type string. One descriptor, built from a copy of the input type, serves both
 * steps. The data go first, so a datum that does not read stops the call before WriteType runs.
 */
#include "data/flatten/TypeAndDataConversion.h"

#include "data/core/DefaultDataBuffer.h"
#include "data/core/LStrBytes.h"
#include "data/core/TDConstruction.h"
#include "data/flatten/DefaultDataRoom.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/flatten/FlattenVersion.h"
#include "data/mutation/TypeStrings.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

// The compatibility flag of the form with 16-bit Booleans.
constexpr int32_t kOldFormatFlag = 0x1;
constexpr uint32_t kOldFormVersion = 0x04002000;

// A handle of 4 bytes or fewer has room for the leading word at most, so it counts as holding no
// descriptor.
bool HoldsDescriptor(UHandle t) {
    return t && *t && DSGetHandleSize(t) > 4;
}

// Disposes of the handle it made in place of a missing output.
class LocalTypeString {
public:
    // m_own stays null when a handle is given, so the destructor does not dispose of the caller's
    // handle.
    explicit LocalTypeString(UHandle given) : m_own(given ? nullptr : DSNewHClr(0)), m_handle(given ? given : m_own) {}
    ~LocalTypeString() { DSDisposeHandle(m_own); }
    LocalTypeString(LocalTypeString const&) = delete;
    LocalTypeString& operator=(LocalTypeString const&) = delete;
    UHandle Get() const { return m_handle; }

private:
    UHandle m_own;
    UHandle m_handle;
};

// The version of the input's form; 0 for a malformed one.
uint32_t InputVersion(UHandle tIn, bool toOld) {
    // When the string does not reveal its form, the input is taken to be in the form opposite to
    // the output: current when converting to old, old otherwise.
    uint32_t const undecided = toOld ? gZBVersion : kOldFormVersion;
    int32_t const size = tIn && *tIn ? DSGetHandleSize(tIn) : 0;
    if (size == 0)
        return undecided;
    int32_t const words = TypeStringWordCount(tIn);
    if (words < 0)
        return 0;
    if (!HoldsDescriptor(tIn))
        return undecided;
    switch (FlatTypeFormat(*tIn + 4, words)) {
        case kFlatTypeMalformed: return 0;
        case kFlatTypeOld: return kOldFormVersion;
        case kFlatTypeCurrent: return kTypeString708Version;
        default: return undecided;
    }
}

MgErr ConvertData(TDR const& td, LStrBytes in, LStrHandle dOut, int32_t option, bool toOld) {
    // No datum, nor what its default data and its arrays' elements
    // allocate, takes more than eight times its flattened bytes (packed
    // Booleans of the old form hold eight elements a byte), with a little
    // room for alignment.
    if (in.length < 0)
        return mgArgErr;
    // Checked before DefaultDataBuffer allocates anything, so a short input cannot ask for a datum
    // far larger than itself.
    if (!DataRoomFitsInput(td.GetTDImpPtr().get(), in.length, in.length, 8, 64))
        return mgArgErr;
    DefaultDataBuffer datum(td, 0);
    void* const data = datum.GetData();
    if (!data)
        return mgArgErr;
    // The old-format flag goes to whichever side is old: the reader here when toOld is false, the
    // writer below when it is true.
    int32_t const readFlags = option | (toOld ? 0 : kOldFormatFlag);
    MgErr err = mgNoErr;
    int32_t const used =
        UnFlattenDataTDR(in.bytes, 0, td, data, in.length, readFlags, nullptr, kBigEndianizer, &err);
    // Bytes left over after the datum are accepted and ignored; a failed read becomes mgArgErr
    // whatever the reader reported.
    if (err == mgNoErr && used >= 0 && used <= in.length) {
        // FlattenTDRToLStr wants a handle variable. The caller has checked that dOut is not null,
        // so that handle is resized in place. The input bytes are fully read by now, so dIn and
        // dOut may be the same handle.
        LStrHandle out = dOut;
        err = FlattenTDRToLStr(&out, td, data, option | (toOld ? kOldFormatFlag : 0), 0, kBigEndianizer);
    } else {
        err = mgArgErr;
    }
    datum.Release(1);
    return err;
}

MgErr WriteType(TDR td, UHandle tOut, bool toOld) {
    // Booleans change in the descriptor before it is flattened, strings in the finished type
    // string afterwards, so the two steps cannot trade places.
    if (toOld)
        ConvertBooleanStyle(&td, 1);
    if (MgErr err = FlattenTDToOldTypeString(td, tOut, false))
        return err;
    return toOld ? ConvertStringTDsInTypeString(tOut, true) : mgNoErr;
}

}  // namespace

MgErr ConvertTypeAndData(UHandle tIn, UHandle tOut, LStrHandle dIn, LStrHandle dOut, int32_t option, bool toOld) {
    LocalTypeString const out(tOut);
    if (!out.Get())
        return mFullErr;
    LStrBytes const in = LStrBytesWithin(dIn);
    // Data cannot be read without a type, so a non-empty datum with no descriptor is refused; an
    // empty one passes.
    if (dOut && in.length != 0 && !HoldsDescriptor(tIn))
        return mgArgErr;
    uint32_t const version = InputVersion(tIn, toOld);
    if (version == 0)
        return mgArgErr;
    UHandle copy = out.Get();
    // Skipped when input and output are the same handle, which already holds the bytes.
    if (tIn && tIn != copy)
        if (MgErr err = DSCopyHandle(&copy, tIn))
            return err;
    TDR td;
    if (HoldsDescriptor(tIn)) {
        TDIter const flat = TypeStringTD(copy);
        td = flat ? TDRFromFlatTD(flat, 0, version) : TDR();
        if (td.IsEmpty())
            return mgArgErr;
    }
    if (dOut && !td.IsEmpty())
        if (MgErr err = ConvertData(td, in, dOut, option, toOld))
            return err;
    // With no descriptor the copy of the input, if there was one, is already the result.
    return td.IsEmpty() ? mgNoErr : WriteType(td, out.Get(), toOld);
}
