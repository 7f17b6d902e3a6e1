/*
 * Reads refnum data stored as names and compares refnums by their identities. Both ReadData
 * methods choose between the base class's reader and ReadTagRefnumData, which has a service turn
 * each name into a 4-byte slot. Without a data buffer the names and any class data are read and
 * dropped, which still moves the reader on. Both comparisons go through CmpRefnumRIDos, and the
 * TDUDRefnumImp one adds a class test.
 */
#include "typedesc/refnum/TDOMIdRefnum.h"

#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDRIDoClassQueries.h"

namespace {

constexpr uint32_t kCookieSize = 4;
constexpr uint32_t kLastPlaceholderDataVersion = 0x06001FFF;

void DisposeName(LStrHandle h) {
    if (h)
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

// Frees a name read.
struct OwnedName {
    LStrHandle h = nullptr;
    ~OwnedName() { DisposeName(h); }
};

// The class data of a tag-flatten refnum read and dropped: two long
// strings, an int32 and a long string.
void SkipClassData(BinDataReader* reader) {
    // The order and types of these reads have to match the stored layout, or the next refnum's
    // name would be read from the wrong place.
    DisposeName(reader->ReadLStr());
    DisposeName(reader->ReadLStr());
    reader->ReadI32();
    DisposeName(reader->ReadLStr());
}

MgErr FindByName(LStrHandle name, void* slot, TDR const& type) {
    auto const find = GetTDServices().findRefnumByName;
    // A service that is not set gives mgNotSupported, which ends the caller's loop like any other
    // error.
    return find ? find(name, slot, type) : mgNotSupported;
}

MgErr UnflattenClassData(TDR const& type, uint32_t* slot, BinDataReader* reader) {
    auto const unflatten = GetTDServices().unflattenRefnum;
    return unflatten ? unflatten(type, slot, reader) : mgNotSupported;
}

}  // namespace

int32_t ReadTagRefnumData(TDRefnumImp const& type, BinDataReader* reader, void* data, int32_t count, int32_t* err,
                          bool classData) {
    InputBuf* const buffer = reader->GetBuffer();
    // The result is a difference from this point, so bytes read before the call do not count.
    uint32_t const before = buffer->GetBytesRead();
    TDR const self(TDImpPtr(const_cast<TDRefnumImp*>(&type)), 1);
    auto* const slots = static_cast<uint8_t*>(data);
    for (int32_t i = 0; i < count; ++i) {
        // Freed at the end of each pass, the break included, once the find has used it.
        OwnedName const name{reader->ReadLStr()};
        MgErr status = reader->GetError();
        if (!status && slots) {
            // Refnum 3 goes to byte 3 * 4 = 12. Widening the index first keeps the product from
            // being cut to 32 bits on a 64-bit platform.
            void* const slot = slots + static_cast<size_t>(i) * kCookieSize;
            status = FindByName(name.h, slot, self);
            if (!status && classData)
                status = UnflattenClassData(self, static_cast<uint32_t*>(slot), reader);
        } else if (!status && classData) {
            SkipClassData(reader);
            status = reader->GetError();
        }
        // With slots, each pass stores its status, success included. Without them, *err is written
        // on failure alone, and a count of 0 leaves it untouched, so the caller has to set it
        // beforehand.
        if (err && (slots || status))
            *err = status;
        // The first failure stops the loop and leaves the reader where it got to; the returned
        // count covers the bytes taken so far.
        if (status)
            break;
    }
    return static_cast<int32_t>(buffer->GetBytesRead() - before);
}

int32_t TDIORefnumImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    uint32_t const version = ReaderDataVersion(reader);
    // Version 0 does not count as old: it goes on to the tag test, while 1 to 0x06001FFF go to the
    // base reader whatever the tag says.
    if ((version != 0 && version <= kLastPlaceholderDataVersion) || !IsRefnumTag())
        return TDRefnumImp::ReadData(reader, data, count, err);
    return ReadTagRefnumData(*this, reader, data, count, err, false);
}

int32_t TDIORefnumImp::RefnumCmpTD(TDRefnumImp const* other, int32_t options) const {
    return CmpRefnumRIDos(GetRIDo(), other, options);
}

int32_t TDUDRefnumImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    if (!IsRefnumTag() && !IsUserDefinedTagFlattenRef())
        return TDRefnumImp::ReadData(reader, data, count, err);
    // The last argument decides whether class data follows each name: a refnum that is just a tag
    // has names alone.
    return ReadTagRefnumData(*this, reader, data, count, err, IsUserDefinedTagFlattenRef());
}

int32_t TDUDRefnumImp::RefnumCmpTD(TDRefnumImp const* other, int32_t options) const {
    TDOMIdImpPtr const mine = GetRIDo();
    int32_t const result = CmpRefnumRIDos(mine, other, options);
    // Identities that compare equal still count as different when the class is flagged: 0 becomes
    // 0x4000. A nonzero result passes through unchanged.
    if (result == 0 && TDIsUDClassFlagged(TDROMId(mine)))
        return kRIDoCmpOtherKind;
    return result;
}
