// The reader of a received VI-server body: walks it with an offset and
// checks every read against the bytes there. A read past the end logs and
// answers 0, null or the empty descriptor without moving.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/Geometry.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZBContext;

class TCPPacketInflateHelper {
public:
    // The body is the whole handle.
    TCPPacketInflateHelper(ZBContext* context, DSHandle data);
    // The first size bytes of the handle (-1: all of them; never more than
    // it holds).
    TCPPacketInflateHelper(ZBContext* context, DSHandle data, int32_t size);
    ~TCPPacketInflateHelper();
    TCPPacketInflateHelper(TCPPacketInflateHelper const&) = delete;
    TCPPacketInflateHelper& operator=(TCPPacketInflateHelper const&) = delete;

    // Each read moves past what it read only when advance is set.
    int32_t ReadLong(int32_t advance);
    uint16_t ReadWord(int32_t advance);
    void ReadPoint(Point* p, int32_t advance);
    void ReadZBPoint(ZBPoint* p, int32_t advance);
    void ReadZBBounds(ZBBounds* b, int32_t advance);
    // A new pointer block (the caller's) holding the Pascal string; null.
    unsigned char* ReadPStr(int32_t advance);
    // The path flattened in the next n bytes; null.
    Path_t** ReadPath(int32_t n, int32_t advance);
    // A new long-string handle (the caller's); null, also for an empty string.
    LStrHandle ReadLStrHandle(int32_t advance);
    // The descriptor in the old or the new form; the empty one on failure.
    // *sizeOut (when given) receives the bytes it took, 0 on failure.
    TDR ReadTypeDescriptor(int32_t advance, int32_t oldForm, int32_t* sizeOut);
    TDR ReadTypeDescriptorFromTDP(int32_t advance, int32_t* sizeOut);
    TDR ReadTypeDescriptorFromFlatTDR(int32_t advance, int32_t* sizeOut);
    // A datum of td from the n bytes at offset + extra, into dataOut; the
    // offset stays. 42 when they are not all there; on a failure of the
    // unflattener its error (42 without one), and the offset moves to the end.
    MgErr UnFlattenData(TDR const& td, void* dataOut, int32_t extra, int32_t n, ZBContext* context);

    int32_t Offset() const { return m_offset; }
    int32_t Size() const { return m_size; }
    void SetOffset(int32_t offset) { m_offset = offset; }

private:
    // Whether n more bytes are there at offset + at.
    bool Has(int32_t at, int32_t n) const;
    // Whether n bytes are there at the offset; else reports the read named
    // what.
    bool Readable(int32_t n, char const* what) const;
    unsigned char const* At() const { return *m_data + m_offset; }

    DSHandle m_data;
    int32_t m_offset = 0;
    int32_t m_size = 0;
    ZBContext* m_context;
};
