/*
 * Reads length-prefixed strings from a binary reader into handle slots and returns the bytes
 * consumed. One path takes strings one by one for any shape, or skips them when there are no
 * slots. The unbounded path first copies whole strings straight from a memory buffer, then reads
 * the rest through the reader. Both check a length before allocating for it and stop at the first
 * error, leaving later slots untouched. The error output is written only when a string is stored
 * or something fails, so the caller must set it beforehand.
 */
#include "typedesc/string/TDStringRead.h"

#include <cstring>

#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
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
// unchecked size that is larger than what is left (left() bytes, -1 when
// that cannot be told).
template <class Left>
bool LengthPossible(int32_t length, Left left) {
    // As unsigned, a negative length is at least 0x80000000, so it fails this test and is refused
    // below. A length of 1000 passes even with 100 bytes left; the read itself then fails.
    if (static_cast<uint32_t>(length) <= kUncheckedLength)
        return true;
    // Asked only for large lengths. An unknown remainder (-1) refuses them too, since nothing then
    // vouches for the allocation.
    int64_t const room = left();
    return length >= 0 && room >= 0 && room >= length;
}

bool LengthPossible(InputBuf* buffer, int32_t length) {
    return LengthPossible(length, [buffer] { return Remaining(buffer); });
}

// The slot sized for n bytes of text.
MgErr SizeSlot(LStrHandle* slot, uint32_t n) {
    MgErr const sized = DSSetHandleSizeOrNewHandle(AsHandleVar(slot), n + kLStrHeader);
    // Only the out-of-memory code is translated; other errors pass through unchanged.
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
        // No length check is needed on this path because nothing is allocated.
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
        // The text size to allocate, which for bounded and fixed strings comes from the shape and
        // not from the input.
        uint32_t const n = shape.unbounded ? bytes : shape.limit;
        // An empty string leaves a null slot null. With a limit of 0 the input may still carry
        // text, which must be skipped so that the next length is read from the right place.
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
        // Comes before the slot is sized, so a refused length leaves the existing handle as it
        // was.
        if (!LengthPossible(buffer, length)) {
            setError(kBadLStrCount);
            break;
        }
        if (MgErr const sized = SizeSlot(slot, n)) {
            setError(sized);
            break;
        }
        // With a limit of 5, a length of 8 stores 5 bytes, skips 3 and counts 5. A length of 3
        // stores 3 and clears 2; the count is then 3 for a bounded string but 5 for a fixed one.
        uint32_t const taken = n < bytes ? n : bytes;
        reader->ReadBytes(LStrBuf(**slot), taken);
        if (n > bytes)
            ClearMem(LStrBuf(**slot) + bytes, n - bytes);
        else if (n < bytes)
            reader->ReadBytes(nullptr, bytes - n);
        (**slot)->cnt = static_cast<int32_t>(shape.fixed || n < bytes ? n : bytes);
        // Tested after the count is set, so a failed read still leaves a slot whose count fits its
        // size.
        if (reader->GetError()) {
            setError(reader->GetError());
            break;
        }
        setError(mgNoErr);
    }
    return static_cast<int32_t>(buffer->GetBytesRead() - before);
}

namespace {

// Where ReadInMemory stopped: the first string it left, and whether the
// read ends there.
struct MemoryRead {
    int32_t next = 0;
    bool stop = false;
};

// Reads the strings wholly held by a memory buffer from its bytes in place,
// consuming what it read; nothing for any other buffer.
MemoryRead ReadInMemory(BinDataReader* reader, LStrHandle* slots, int32_t count, ErrorOut const& setError) {
    auto* const memory = dynamic_cast<MemInputBuf*>(reader->GetBuffer());
    int32_t const size = memory ? memory->GetSize() : -1;
    if (size < 0 || reader->GetError())
        return {};
    MgErr peekErr = mgNoErr;
    uint32_t left = 0;
    uint8_t const* const bytes =
        memory->GetDataPointer(static_cast<uint32_t>(size) - memory->GetBytesRead(), peekErr, &left, 1);
    // Not reported as an error: the empty result makes the caller read every string through the
    // reader.
    if (!bytes)
        return {};
    Endianizer const& order = reader->GetEndianizer();
    MemoryRead at;
    uint32_t used = 0;
    // At most the bytes left are ever added to the used count, so the subtraction cannot wrap.
    // Fewer than 4 bytes end the loop, and the caller's own request then reports the shortage.
    for (; at.next < count && left - used >= kLStrHeader; ++at.next) {
        int32_t const length = order.ReadALong(bytes + used);
        auto const n = static_cast<uint32_t>(length);
        uint32_t const after = left - used - kLStrHeader;
        LStrHandle* const slot = &slots[at.next];
        if (n == 0 && !*slot) {
            used += kLStrHeader;
            continue;
        }
        if (!LengthPossible(length, [after] { return int64_t{after}; })) {
            // The length word counts as consumed on an error, as it does in the reader loop, so
            // both paths return the same number of bytes.
            used += kLStrHeader;
            setError(kBadLStrCount);
            at.stop = true;
            break;
        }
        // Nothing is added for this string, so the caller reads its length again. With 20 bytes
        // left, a string of 5 uses 9; a next length of 9 exceeds the 7 bytes after its word, so
        // the read stops with 9 used and next at 1.
        if (n > after)
            break;  // cut short: read as the reader reads it
        if (MgErr const sized = SizeSlot(slot, n)) {
            used += kLStrHeader;
            setError(sized);
            at.stop = true;
            break;
        }
        if (n)
            std::memcpy(LStrBuf(**slot), bytes + used + kLStrHeader, n);
        (**slot)->cnt = length;
        setError(mgNoErr);
        used += kLStrHeader + n;
    }
    // One request moves the reader past everything copied from the peeked bytes. Without it the
    // caller would read the same strings again and return too small a count.
    if (used)
        reader->Request(used);
    return at;
}

}  // namespace

int32_t ReadUnboundedStrings(BinDataReader* reader, LStrHandle* slots, int32_t count, int32_t* err) {
    // Without slots the strings are only skipped, which the general path does; it also answers 0
    // for a missing reader or buffer.
    if (!reader || !reader->GetBuffer() || !slots)
        return ReadStringsEach(reader, slots, count, err, {true, false, 0});
    InputBuf* const buffer = reader->GetBuffer();
    uint32_t const before = buffer->GetBytesRead();
    Endianizer const& order = reader->GetEndianizer();
    ErrorOut const setError(err);
    MemoryRead const inMemory = ReadInMemory(reader, slots, count, setError);
    if (inMemory.stop)
        return static_cast<int32_t>(buffer->GetBytesRead() - before);
    // Continues at the first string the memory pass left, which is 0 when that pass did not apply.
    for (int32_t i = inMemory.next; i < count; ++i) {
        uint8_t const* const word = reader->Request(kLStrHeader);
        if (!word) {
            setError(reader->GetError());
            break;
        }
        // Decoded before the text is requested, so the word's pointer is not needed after the next
        // request.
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
        // The slot already has its new size here, so when the text cannot be read it is zeroed and
        // counted before the error is reported, and no stale bytes show as text.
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
