// Typed data pointers: a descriptor and the address of a datum of that type,
// with typed accessors, converting copies, element access and the editing of
// one-dimensional arrays. A ZBDataPtr owns nothing; the datum belongs to
// whoever laid it out.
#pragma once

#include <cstdint>
#include <cstring>

#include "data/core/FixedPoint128.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZBSubString;
class ZBArrayDataPtr;

class ZBDataPtr {
public:
    ZBDataPtr() = default;
    ZBDataPtr(TDR const& type, void* data) : m_type(type), m_data(static_cast<unsigned char*>(data)) {}

    // A copy that steps into variants while its type is one: a present
    // variant gives its content type (void without one) and data, a null
    // variant reference the void type and no data.
    static ZBDataPtr Unwrapped(ZBDataPtr const& p);

    TDR const& Type() const { return m_type; }
    unsigned char* Data() const { return m_data; }

    // 1 without data; else the datum's bytes cleared.
    MgErr InitData() const;
    // The default value (fresh); the data address must be set.
    MgErr InflateDefData() const;
    // Frees every handle of the datum; the bytes released (0 without data).
    int32_t DeflateData() const;

    // Arrays: the element count of the dimension words (0 for no handle);
    // clusters: their element count; anything else 1.
    int32_t GetNumElts() const;
    ZBDataPtr Elt(int32_t i) const;

    MgErr GetAsNumeric(int32_t code, void* dst) const;
    MgErr SetFromNumeric(int32_t code, void const* src);
    double GetDBL() const;
    void SetDBL(double v);
    void GetTimestamp(tFixedPoint128<64, true>* out) const;
    void SetTimestamp(tFixedPoint128<64, true> const& v);
    int32_t GetI32() const;
    void SetI32(int32_t v);
    // Strings only ("Bad Call", 1 for another type).
    MgErr GetString(ZBSubString* out) const;
    MgErr SetString(ZBSubString const& s);

    MgErr CopyFrom(ZBDataPtr const& src, int32_t flags);
    // The pointer-sized word at the datum: the handle of a string or array.
    uintptr_t GetHandle() const;

    // Arrays only: the offset of the first element in the block, the first
    // element (element type, address or null, element size) and its end.
    int32_t ArrayEltOffset() const;
    ZBArrayDataPtr ArrayEltPtr() const;
    ZBArrayDataPtr ArrayEltEnd() const;
    // n elements; n = 0 frees the handle and leaves it null.
    MgErr ResizeArray(int32_t n);
    MgErr SetArraySize(int32_t n);
    MgErr SetArraySize2D(int32_t rows, int32_t columns);

    // One-dimensional arrays: 1 for a position outside the array (or, for
    // InsertElt, a value of another type); the moved-over slot is cleared
    // first so that no handle is ever held twice.
    MgErr DeleteElt(int32_t i);
    MgErr InsertElt(ZBDataPtr const& value, int32_t position);
    // n packed values of the numeric code.
    MgErr SetNumericArray(int32_t code, void const* src, int32_t n);
    // The element count into *count; with a destination, the first
    // min(capacity, count) elements as the code's values, the rest of the
    // capacity cleared.
    void GetNumericArray(int32_t code, void* dst, int32_t capacity, int32_t* count) const;

protected:
    bool IsArrayOfDims(int32_t dims, int line) const;
    DSHandle* HandleVar() const { return reinterpret_cast<DSHandle*>(m_data); }
    TDR EltType() const;

    TDR m_type;
    unsigned char* m_data = nullptr;
};

// A pointer to an array datum (its handle variable) that also knows the
// element size; ArrayEltPtr gives the same triple over the elements.
class ZBArrayDataPtr : public ZBDataPtr {
public:
    explicit ZBArrayDataPtr(ZBDataPtr const& p);
    // Reports (level 3) a type that is no array and goes on.
    ZBArrayDataPtr(void* data, TDR const& type);
    ZBArrayDataPtr(TDR const& elt, void* first, int32_t eltSize)
        : ZBDataPtr(elt, first), m_eltSize(eltSize) {}
    int32_t EltSize() const { return m_eltSize; }

protected:
    int32_t m_eltSize = 0;
};

// A data pointer whose descriptor it borrows from a counted holder that
// outlives it, taking no count: what iterators hand out. It is neither
// copied nor assigned; a ZBDataPtr made from it is an ordinary one.
class ZBDataPtrView : public ZBDataPtr {
public:
    static constexpr int32_t kUnknownCode = -1;

    // code: the type's code when the maker has it at hand.
    ZBDataPtrView(TDImp* type, void* data, int32_t code = kUnknownCode) : m_code(code) {
        m_type.Borrow(type);
        m_data = static_cast<unsigned char*>(data);
    }
    ~ZBDataPtrView() { m_type.ForgetBorrowed(); }
    ZBDataPtrView(ZBDataPtrView const&) = delete;
    ZBDataPtrView& operator=(ZBDataPtrView const&) = delete;

    // ZBDataPtr's, without asking the descriptor a known Float64 code.
    double GetDBL() const {
        if (m_code != kNumDouble)
            return GetDBLOf(m_type.GetTDImpPtr().get(), m_data);
        double v;
        std::memcpy(&v, m_data, sizeof v);
        return v;
    }

private:
    // ZBDataPtr's by value, so that the view's address stays with its maker.
    static double GetDBLOf(TDImp* type, unsigned char* data);

    int32_t m_code;
};

// A zero-filled block holding the type's default value; no data without memory.
ZBDataPtr NewDefaultDatum(TDR const& type);
MgErr DisposeDefaultDatum(ZBDataPtr* p);
// The type must be an array of one (two) dimensions.
ZBArrayDataPtr AsArray1D(ZBDataPtr const& p);
ZBArrayDataPtr AsArray2D(ZBDataPtr const& p);
