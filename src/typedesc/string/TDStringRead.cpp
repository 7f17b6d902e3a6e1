#include "typedesc/string/TDStringRead.h"

#include <cstring>

#include "manager/format/BinDataReader.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "typedesc/string/TDStringBase.h"

namespace {

constexpr uint32_t kLStrHeader = sizeof(int32_t);
// Lengths up to this many bytes are read without asking what the input holds.
constexpr uint32_t kUncheckedLength = 0x200000;
constexpr MgErr kReadOutOfMemory = 1156;

UHandle* AsHandleVar(LStrHandle* slot) {
    return reinterpret_cast<UHandle*>(slot);
}

// What the input still holds; -1 when it cannot tell.
int64_t Remaining(InputBuf* buffer) {
    int32_t const size = buffer->GetSize();
    return size < 0 ? -1 : static_cast<int64_t>(size) - buffer->GetBytesRead();
}

// False for a length the input cannot hold: a negative one, or one past the
// unchecked size that is larger than what is left.
bool LengthPossible(InputBuf* buffer, int32_t length) {
    if (static_cast<uint32_t>(length) <= kUncheckedLength)
        return true;
    int64_t const left = Remaining(buffer);
    return length >= 0 && left >= 0 && left >= length;
}

// The slot sized for n bytes of text.
MgErr SizeSlot(LStrHandle* slot, uint32_t n) {
    MgErr const sized = DSSetHandleSizeOrNewHandle(AsHandleVar(slot), n + kLStrHeader);
    return sized == mFullErr ? kReadOutOfMemory : sized;
}

class ErrorOut {
public:
    explicit ErrorOut(int32_t* err) : m_err(err) {}
    void operator()(MgErr e) const {
        if (m_err)
            *m_err = e;
    }

private:
    int32_t* m_err;
};

}  // namespace

int32_t ReadStringsEach(BinDataReader* reader, LStrHandle* slots, int32_t count, int32_t* err,
                        StringReadShape const& shape) {
    if (!reader || !reader->GetBuffer())
        return 0;
    InputBuf* const buffer = reader->GetBuffer();
    uint32_t const before = buffer->GetBytesRead();
    ErrorOut const setError(err);
    for (int32_t i = 0; i < count; ++i) {
        int32_t const length = reader->ReadI32();
        auto const bytes = static_cast<uint32_t>(length);
        if (reader->GetError()) {
            setError(reader->GetError());
            break;
        }
        if (!slots) {
            // Skipped through the reader, which never reads past its input.
            reader->ReadBytes(nullptr, bytes);
            if (reader->GetError()) {
                setError(reader->GetError());
                break;
            }
            continue;
        }
        LStrHandle* const slot = &slots[i];
        uint32_t const n = shape.unbounded ? bytes : shape.limit;
        if (n == 0 && !*slot) {
            reader->ReadBytes(nullptr, bytes);
            if (reader->GetError()) {
                setError(reader->GetError());
                break;
            }
            continue;
        }
        if (!shape.unbounded && (!*slot || DSGetHandleSize(reinterpret_cast<UHandle>(*slot)) !=
                                               static_cast<int32_t>(n + kLStrHeader)))
            ReportTDStringBase("fixed/bounded str was prealloc'd or prealloc'd to wrong size?", __LINE__, kDWarn);
        if (!LengthPossible(buffer, length)) {
            setError(kBadLStrCount);
            break;
        }
        if (MgErr const sized = SizeSlot(slot, n)) {
            setError(sized);
            break;
        }
        uint32_t const taken = n < bytes ? n : bytes;
        reader->ReadBytes(LStrBuf(**slot), taken);
        if (n > bytes)
            ClearMem(LStrBuf(**slot) + bytes, n - bytes);
        else if (n < bytes)
            reader->ReadBytes(nullptr, bytes - n);
        (**slot)->cnt = static_cast<int32_t>(shape.fixed || n < bytes ? n : bytes);
        if (reader->GetError()) {
            setError(reader->GetError());
            break;
        }
        setError(mgNoErr);
    }
    return static_cast<int32_t>(buffer->GetBytesRead() - before);
}

int32_t ReadUnboundedStrings(BinDataReader* reader, LStrHandle* slots, int32_t count, int32_t* err) {
    if (!reader || !reader->GetBuffer() || !slots)
        return ReadStringsEach(reader, slots, count, err, {true, false, 0});
    InputBuf* const buffer = reader->GetBuffer();
    uint32_t const before = buffer->GetBytesRead();
    Endianizer const& order = reader->GetEndianizer();
    ErrorOut const setError(err);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t const* const word = reader->Request(kLStrHeader);
        if (!word) {
            setError(reader->GetError());
            break;
        }
        int32_t const length = order.ReadALong(word);
        auto const n = static_cast<uint32_t>(length);
        LStrHandle* const slot = &slots[i];
        if (n == 0 && !*slot)
            continue;
        if (!LengthPossible(buffer, length)) {
            setError(kBadLStrCount);
            break;
        }
        if (MgErr const sized = SizeSlot(slot, n)) {
            setError(sized);
            break;
        }
        uint8_t* const text = LStrBuf(**slot);
        uint8_t const* const from = n ? reader->Request(n) : nullptr;
        if (from)
            std::memcpy(text, from, n);
        else if (n)
            std::memset(text, 0, n);
        (**slot)->cnt = length;
        if (n && !from) {
            setError(reader->GetError());
            break;
        }
        setError(mgNoErr);
    }
    return static_cast<int32_t>(buffer->GetBytesRead() - before);
}
