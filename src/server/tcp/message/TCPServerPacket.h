// The VI server's packet writer, used in two passes: a counting pass with
// no buffer, AllocatePacket, then the same calls again writing into one
// zero-filled block of exactly the counted size. Everything is written
// big-endian, byte by byte. A descriptor flattened in the counting pass is
// kept for the same call of the writing pass.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/numeric/Geometry.h"
#include "typedesc/core/descriptor/TDHandles.h"
struct Path_t;

// Two 16-bit coordinates, written in field order.
struct ZBPoint {
    int16_t x;
    int16_t y;
};

// Two 32-bit extents, written in field order.
struct ZBBounds {
    int32_t width;
    int32_t height;
};

// The flatten flag that selects version 0x07108000 for data.
inline constexpr int32_t kTCPDataFlattenFlags = 0x800;
// The flat version of type lists in the new form.
inline constexpr uint32_t kTCPTypeListVersion = 0x08008000;
// The older flat descriptors: made for this version while the conversion
// version is the second.
inline constexpr uint32_t kTCPOldTDVersion = 0x07008000;
inline constexpr uint32_t kTCPOldTDConvVersion = 0x07118000;

class TCPServerPacket {
public:
    TCPServerPacket() = default;
    virtual ~TCPServerPacket();
    TCPServerPacket(TCPServerPacket const&) = delete;
    TCPServerPacket& operator=(TCPServerPacket const&) = delete;

    // Each Put answers the bytes counted or written; -1 when, writing, they
    // do not fit (nothing written, the offset unchanged).
    virtual int32_t PutLong(uint32_t v);
    virtual int32_t PutWord(uint16_t v);
    virtual int32_t PutPoint(Point const* p);
    virtual int32_t PutZBPoint(ZBPoint const* p);
    virtual int32_t PutZBBounds(ZBBounds const* b);
    // A null string counts nothing.
    virtual int32_t PutPStr(unsigned char const* p);
    virtual int32_t PutLStrHandle(LStr const* const* h);
    // A null string is an int32 0.
    virtual int32_t PutLStrPtr(LStr const* p);
    virtual int32_t PutPath(Path_t** path);
    // One zero byte when the offset is odd.
    virtual int32_t Align2();
    // The old form when oldForm is nonzero (peers of version 6 or less).
    virtual int32_t PutTypeDescriptor(TDR const& td, int32_t oldForm);
    // td, or for an empty one a 0 word in the old form and a 0 long in the
    // new one.
    void PutTypeOrNone(TDR const& td, int32_t oldForm);
    virtual int32_t PutData(void const* data, TDR const& td);
    // Allocates the counted size: 0, or 2.
    virtual MgErr AllocatePacket();
    virtual int32_t GetSize();
    // Hands the block over to the caller.
    virtual unsigned char* ReleasePacket();
    virtual int32_t PutTypeDescriptorAsTDP(TDR const& td);
    virtual int32_t PutTypeDescriptorAsFlatTDR(TDR const& td);

    int32_t Offset() const { return m_offset; }

private:
    // Counts n bytes or, writing, copies them (when bytes is given, else
    // leaves the block's zeros); n, or -1 when they do not fit.
    int32_t Put(unsigned char const* bytes, int32_t n);
    // Whether n bytes fit between the offset and the size.
    bool Fits(int32_t n) const;
    // An int32 n, then the n bytes: n + 4, or -1 when, writing, they do not
    // fit (nothing written).
    int32_t PutCounted(unsigned char const* bytes, int32_t n);
    // The datum flattened by td with flags: its flat size counted or,
    // writing, the datum flattened there (a flattener count other than the
    // flat size reported as what's); the flat size, or -1.
    int32_t PutFlat(TDR const& td, void const* data, int32_t flags, char const* what);

    // A flat descriptor of the counting pass (a handle in the new form, a
    // pointer block in the old) and the descriptor it is of.
    struct FlatForm {
        TDR td;
        int32_t oldForm;
        void* block;
    };
    // The flat form the writing pass may take for td: the next kept one
    // when it is of td in that form, else none.
    void* KeptFlatForm(TDR const& td, int32_t oldForm);
    // Keeps the block of the counting pass; false when it could not (the
    // caller still owns it).
    bool KeepFlatForm(TDR const& td, int32_t oldForm, void* block);
    void DropFlatForms();

    unsigned char* m_data = nullptr;
    int32_t m_offset = 0;
    int32_t m_size = 0;
    std::vector<FlatForm> m_flatForms;
    size_t m_flatFormsUsed = 0;
};

// A packet that keeps per-parameter sizes from the counting pass for the
// writing pass.
class TCPServerParamPacket : public TCPServerPacket {
public:
    TCPServerParamPacket() = default;
    ~TCPServerParamPacket() override;

    // 0, or 2 when the sizes cannot be had.
    virtual MgErr SetNParams(uint32_t n);
    virtual void SetParamSize(uint32_t i, int32_t n);
    virtual int32_t GetParamSize(uint32_t i);

private:
    uint32_t m_nParams = 0;
    int32_t* m_paramSizes = nullptr;
};
