/*
 * Reads typed values one after another from the flat body of a message. m_offset is the cursor and
 * m_size the limit, and the readers test the range with Has before they touch the bytes. Most take
 * an advance flag: 0 leaves the cursor where it was, so a value can be looked at first and read
 * later. A read beyond the limit is reported and yields zero, null, an empty type or an error. The
 * destructor reports a cursor that is not exactly at the end, so callers have to consume the whole
 * body.
 */
#include "server/tcp/message/TCPPacketInflateHelper.h"

#include <cstring>

#include "data/core/DataBuiltInTDs.h"
#include "data/flatten/DefaultDataRoom.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "panel/formats/TDStandardizeWalk.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/saved/TDSavedTypeList.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/TCPServerPacket";

// The unflattener's error that is not reported here.
constexpr MgErr kQuietUnflattenErr = 1403;

// A datum of a peer's type allocates, with its default data and the
// elements of its arrays, at most this many bytes per byte of the body,
// and a little more.
constexpr uint64_t kRoomPerByte = 16;
// With both constants a body of 1000 bytes allows 16,000 + 65,536 = 81,536 bytes.
constexpr uint64_t kRoomSlack = 1 << 16;

DebugStream Report(int line) {
    return DebugStream(kSource, line, _rcsid_, kDWarnInternal);
}

int32_t HandleSize(DSHandle data) {
    return data ? DSGetHandleSize(data) : 0;
}

}  // namespace

TCPPacketInflateHelper::TCPPacketInflateHelper(ZBContext* context, DSHandle data)
    : m_data(data), m_size(HandleSize(data)), m_context(context) {
    if (!data)
        Report(__LINE__) << "TCPPacketInflateHelper(data) : no data given";
}

TCPPacketInflateHelper::TCPPacketInflateHelper(ZBContext* context, DSHandle data, int32_t size)
    : m_data(data), m_context(context) {
    int32_t const held = HandleSize(data);
    if (size == -1 && !data)
        Report(__LINE__) << "TCPPacketInflateHelper(data, size) : no data given";
    // Never more than the handle holds.
    m_size = size == -1 || size > held ? held : (size < 0 ? 0 : size);
}

TCPPacketInflateHelper::~TCPPacketInflateHelper() {
    if (m_offset != m_size)
        Report(__LINE__) << "~TCPServerParamPacket : didn't read correct amount. offset=" << m_offset
                         << ", size=" << m_size;
}

bool TCPPacketInflateHelper::Has(int32_t at, int32_t n) const {
    // The tests subtract from the size instead of adding to the offset, so a huge count from the
    // peer cannot overflow. With size 20 and offset 12, Has(4, 4) holds and Has(4, 5) does not. A
    // count of 0 is accepted right at the end.
    return m_data && at >= 0 && n >= 0 && m_offset >= 0 && m_offset <= m_size && at <= m_size - m_offset &&
           n <= m_size - m_offset - at;
}

bool TCPPacketInflateHelper::Readable(int32_t n, char const* what) const {
    if (Has(0, n))
        return true;
    Report(__LINE__) << "TCPPacketInflateHelper::" << what << ": ofst(" << m_offset << ")+" << n << " > size("
                     << m_size << ")";
    return false;
}

int32_t TCPPacketInflateHelper::ReadLong(int32_t advance) {
    // Without data the result is 0 and nothing is reported; the constructor has already had its
    // say.
    if (!m_data)
        return 0;
    // On failure the cursor stays put, and the 0 returned looks like a real 0 in the data.
    if (!Readable(4, "ReadLong"))
        return 0;
    int32_t const v = GetALong(At());
    if (advance)
        m_offset += 4;
    return v;
}

uint16_t TCPPacketInflateHelper::ReadWord(int32_t advance) {
    if (!m_data)
        return 0;
    if (!Readable(2, "ReadWord"))
        return 0;
    auto const v = static_cast<uint16_t>(GetAWord(At()));
    if (advance)
        m_offset += 2;
    return v;
}

void TCPPacketInflateHelper::ReadPoint(Point* p, int32_t advance) {
    // Both words are read with advance on, because the second lies behind the first; the saved
    // offset then undoes the move for a caller that only looks.
    int32_t const start = m_offset;
    // The vertical coordinate comes first in the data, whereas ReadZBPoint finds x first.
    p->v = static_cast<int16_t>(ReadWord(1));
    p->h = static_cast<int16_t>(ReadWord(1));
    if (!advance)
        m_offset = start;
}

void TCPPacketInflateHelper::ReadZBPoint(ZBPoint* p, int32_t advance) {
    int32_t const start = m_offset;
    p->x = static_cast<int16_t>(ReadWord(1));
    p->y = static_cast<int16_t>(ReadWord(1));
    if (!advance)
        m_offset = start;
}

void TCPPacketInflateHelper::ReadZBBounds(ZBBounds* b, int32_t advance) {
    int32_t const start = m_offset;
    b->width = ReadLong(1);
    b->height = ReadLong(1);
    if (!advance)
        m_offset = start;
}

unsigned char* TCPPacketInflateHelper::ReadPStr(int32_t advance) {
    // The length byte must be known to exist before it is used to test the rest.
    if (!Has(0, 1) || !Has(0, At()[0] + 1)) {
        Report(__LINE__) << "TCPPacketInflateHelper::ReadPStr: ofst(" << m_offset << ") >= size(" << m_size << ")";
        return nullptr;
    }
    // Counts the length byte too: a string of 3 characters takes 4 bytes.
    int32_t const n = At()[0] + 1;
    UPtr const copy = DSNewPtr(static_cast<uint32_t>(n));
    if (!copy)
        return nullptr;
    std::memcpy(copy, At(), static_cast<size_t>(n));
    if (advance)
        m_offset += n;
    // The copy belongs to the caller and stays valid after the body is gone.
    return copy;
}

Path_t** TCPPacketInflateHelper::ReadPath(int32_t n, int32_t advance) {
    // An absent path is not an error, so nothing is reported and the cursor stays.
    if (n <= 0)
        return nullptr;
    if (!Has(0, n)) {
        Report(__LINE__) << "TCPPacketInflateHelper::ReadPath: ofst(" << m_offset << ")+" << n << " >= size("
                         << m_size << ")";
        return nullptr;
    }
    Path_t** path = nullptr;
    MgErr err = mgNoErr;
    int32_t const eaten = UnFlattenDataTDR(*m_data, m_offset, DataBuiltInTD(kBuiltInPath), &path, n, 0, m_context,
                                           kBigEndianizer, &err);
    if (eaten != n)
        Report(__LINE__) << "TCPPacketInflateHelper::ReadPath: nBytesEaten (" << eaten << ") != size (" << n << ")";
    // Moves by the size the caller gave, not by what the unflattener used, so the next value is
    // found even after a mismatch.
    if (advance)
        m_offset += n;
    return path;
}

LStrHandle TCPPacketInflateHelper::ReadLStrHandle(int32_t advance) {
    // -1 stands for a count that is itself cut off, so one test below covers that, a negative
    // count and a text that is too long.
    int32_t const n = Has(0, 4) ? GetALong(At()) : -1;
    if (n < 0 || !Has(4, n)) {
        Report(__LINE__) << "TCPPacketInflateHelper::ReadLStrHandle: ofst(" << m_offset << ")+4 > size(" << m_size
                         << ")";
        return nullptr;
    }
    LStrHandle s = nullptr;
    // An empty string gives null as well, but its 4 count bytes are still consumed; null alone
    // therefore does not mean failure.
    if (n > 0) {
        MgErr err = mgNoErr;
        // The flat string includes its count, hence n + 4: "abc" takes 7 bytes.
        int32_t const eaten = UnFlattenDataTDR(*m_data, m_offset, DataBuiltInTD(kBuiltInString), &s, n + 4, 0,
                                               m_context, kBigEndianizer, &err);
        if (eaten != n + 4)
            Report(__LINE__) << "TCPPacketInflateHelper::ReadLStrHandle: nBytesEaten (" << eaten << ") != size ("
                             << n + 4 << ")";
    }
    if (advance)
        m_offset += n + 4;
    return s;
}

TDR TCPPacketInflateHelper::ReadTypeDescriptor(int32_t advance, int32_t oldForm, int32_t* sizeOut) {
    return oldForm ? ReadTypeDescriptorFromTDP(advance, sizeOut) : ReadTypeDescriptorFromFlatTDR(advance, sizeOut);
}

namespace {

TDR InContext(TDR const& td, ZBContext* context) {
    if (td.IsEmpty() || !context)
        return td;
    // The context is set in a copy, which leaves the descriptor passed in as it was.
    TDW copy(td);
    copy.SetContextRecursive(context);
    return TDR(copy);
}

}  // namespace

TDR TCPPacketInflateHelper::ReadTypeDescriptorFromTDP(int32_t advance, int32_t* sizeOut) {
    if (sizeOut)
        *sizeOut = 0;
    if (!Readable(4, "ReadTypeDescriptorFromTDP"))
        return TDR();
    // The detour through uint16_t keeps large sizes positive: 0x8000 becomes 32768 instead of a
    // negative number.
    auto const s = static_cast<int32_t>(static_cast<uint16_t>(GetAWord(At())));
    // A size word below the header's own 4 bytes is no descriptor.
    if (s < 4 || !Has(0, s)) {
        Report(__LINE__) << "TCPPacketInflateHelper::ReadTypeDescriptorFromTDP: ofst(" << m_offset << ")+tdSz(" << s
                         << ") >= size(" << m_size << ")";
        return TDR();
    }
    unsigned char* const bytes = *m_data + m_offset;
    // Converts the bytes to native order within the body itself; the size was taken before, while
    // it was still in the peer's order.
    TDStandardize(bytes, static_cast<uint32_t>(s), kTDToNative);
    if (advance)
        m_offset += s;
    TDR const td = InContext(TDRFromFlatTD(bytes, static_cast<uint32_t>(s), 0, kTCPOldTDConvVersion), m_context);
    // The size is given only with a usable type, so 0 tells the caller that none was read.
    if (sizeOut && !td.IsEmpty())
        *sizeOut = s;
    return td;
}

TDR TCPPacketInflateHelper::ReadTypeDescriptorFromFlatTDR(int32_t advance, int32_t* sizeOut) {
    if (sizeOut)
        *sizeOut = 0;
    if (!Readable(4, "ReadTypeDescriptorFromFlatTDR"))
        return TDR();
    int32_t const n = GetALong(At());
    // A negative count, or one past the body, is refused.
    if (n < 0 || !Has(4, n)) {
        Report(__LINE__) << "TCPPacketInflateHelper::ReadTypeDescriptorFromFlatTDR: ofst(" << m_offset << ")+tdSz("
                         << n << ") >= size(" << m_size << ")";
        return TDR();
    }
    // The unflattener takes a handle holding just the type, so the bytes after the count are
    // copied into a temporary one, disposed on success and failure alike.
    DSHandle block = DSNewHandle(static_cast<uint32_t>(n));
    if (!block)
        return TDR();
    std::memcpy(*block, At() + 4, static_cast<size_t>(n));
    TDR td;
    MgErr const err = UnFlattenOneType(block, kTCPTypeListVersion, m_context, &td, &kBigEndianizer);
    DSDisposeHandle(block);
    if (err || td.IsEmpty())
        return TDR();
    if (advance)
        m_offset += n + 4;
    // Includes the count: a block of 20 bytes gives 24.
    if (sizeOut)
        *sizeOut = n + 4;
    return td;
}

MgErr TCPPacketInflateHelper::UnFlattenData(TDR const& td, void* dataOut, int32_t extra, int32_t n,
                                            ZBContext* context) {
    // The datum begins extra bytes beyond the cursor. A successful call does not move the cursor,
    // so the caller has to step over the datum.
    if (!Has(extra, 0)) {
        Report(__LINE__) << "TCPPacketInflateHelper::UnFlattenData: (ofst(" << m_offset << ")+extra(" << extra
                         << ")) >= size(" << m_size << ")";
        return bogusError;
    }
    if (n <= 0)
        return mgNoErr;
    // Only the bytes that are there.
    if (!Has(extra, n)) {
        Report(__LINE__) << "TCPPacketInflateHelper::UnFlattenData: n(" << n << ") > size(" << m_size << ")-ofst("
                         << m_offset << ")-extra(" << extra << ")";
        return bogusError;
    }
    // Has to come before unflattening, which allocates: a few bytes of type can describe a very
    // large datum.
    if (!DataRoomFitsInput(td.GetTDImpPtr().get(), m_size, n, kRoomPerByte, kRoomSlack)) {
        Report(__LINE__) << "TCPPacketInflateHelper::UnFlattenData: datum of " << n << " bytes too large; TypeCode=0x"
                         << DbgFmtType<uint32_t>(td.GetTypeCode(), "%04X");
        return bogusError;
    }
    MgErr err = mgNoErr;
    int32_t const eaten = UnFlattenDataTDR(*m_data, m_offset + extra, td, dataOut, n, kTCPDataFlattenFlags, context,
                                           kBigEndianizer, &err);
    // A datum that leaves one byte unused also passes: for n = 9, both 9 and 8 are accepted.
    if (!err && (eaten == n || eaten == n - 1))
        return mgNoErr;
    // This one error skips the report but is still returned to the caller.
    if (err != kQuietUnflattenErr)
        Report(__LINE__) << "TCPPacketInflateHelper::UnFlattenData: flatAmt=" << eaten << "; expected " << n
                         << "; TypeCode=0x" << DbgFmtType<uint32_t>(td.GetTypeCode(), "%04X");
    // The rest of the body is given up, and with the cursor at the end the destructor does not
    // report the same failure again.
    m_offset = m_size;
    // A wrong byte count without an error from the unflattener still has to fail, so bogusError
    // takes its place.
    return err ? err : bogusError;
}
