/*
 * Reads, writes, converts and resizes a datum given only its descriptor and address. Scalar
 * accessors copy the bytes directly when the type already matches, take a fixed-point path for
 * timestamps where they support them, and leave the rest to ConvertNum. For arrays the address is
 * that of a handle variable, whose block holds the dimension words and then the elements.
 * ResizeArray settles the block first, and the SetArraySize functions then store the dimension
 * words, so element addresses must be taken after a resize.
 */
#include "data/dataptr/ZBDataPtr.h"

#include <cstring>

#include "data/core/ArraySizing.h"
#include "data/core/CopyData.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/TDParts.h"
#include "data/dataptr/ZBDataPtrIterator.h"
#include "data/variant/ZbVariant.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZBSubString.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/dataptr";

using Fixed = tFixedPoint128<64, true>;

Fixed LoadFixed(unsigned char const* at) {
    tFixedPoint128Types::i128DataUnion raw{};
    std::memcpy(&raw.integer, at, sizeof raw.integer);
    std::memcpy(&raw.fraction, at + sizeof raw.integer, sizeof raw.fraction);
    return Fixed(raw);
}

// The integer part takes bytes 0 to 7 and the fraction bytes 8 to 15, the order LoadFixed reads
// back.
void StoreFixed(unsigned char* at, Fixed const& v) {
    int64_t const integer = v.Integer();
    uint64_t const fraction = v.Fraction();
    std::memcpy(at, &integer, sizeof integer);
    std::memcpy(at + sizeof integer, &fraction, sizeof fraction);
}

// Copying the bytes out lets the datum lie at any alignment.
template <class T>
T LoadAt(unsigned char const* at) {
    T v{};
    std::memcpy(&v, at, sizeof v);
    return v;
}

}  // namespace

ZBDataPtr ZBDataPtr::Unwrapped(ZBDataPtr const& p) {
    ZBDataPtr r = p;
    // A variant may itself hold a variant, so the loop goes on until the content is of another
    // type or a reference is null.
    while (r.m_type.IsZbVariant()) {
        auto* const variant = r.m_data ? LoadAt<ZbVariant*>(r.m_data) : nullptr;
        if (!variant)
            return ZBDataPtr(DataBuiltInTD(kBuiltInVoid), nullptr);
        TDR const type = variant->GetType().IsEmpty() ? DataBuiltInTD(kBuiltInVoid) : variant->GetType();
        r = ZBDataPtr(type, const_cast<void*>(variant->GetData()));
    }
    return r;
}

// Handles in the datum are overwritten, not freed. DeleteElt and InsertElt rely on this to forget
// a handle that has moved to another slot.
MgErr ZBDataPtr::InitData() const {
    if (!m_data)
        return mgArgErr;
    std::memset(m_data, 0, static_cast<size_t>(m_type.DataSizeCore(0)));
    return mgNoErr;
}

MgErr ZBDataPtr::InflateDefData() const {
    if (!m_data) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort);
        return mgArgErr;
    }
    return m_type.InflateDefData(m_data, 0);
}

// Accepting a null address lets owners deflate in their destructors even after an allocation
// failed.
int32_t ZBDataPtr::DeflateData() const {
    return m_data ? m_type.DeflateData(m_data, 1) : 0;
}

TDR ZBDataPtr::EltType() const {
    return EltOf(m_type);
}

int32_t ZBDataPtr::GetNumElts() const {
    if (m_type.IsArray()) {
        int32_t const dims = NumDims(m_type);
        // The address leads to the handle variable rather than the block, so it is tested before
        // HandleVar is dereferenced.
        return m_data ? ArrayHandleEltCount(*HandleVar(), dims) : 0;
    }
    if (m_type.IsClust())
        return m_type.GetTDImpPtr()->GetNumElts();
    return 1;
}

// Returning by value turns the iterator's borrowed view into an ordinary pointer that may outlive
// the iterator. An array index is not compared with the element count, so the caller must keep it
// in range; a cluster index past the end gives a null datum.
ZBDataPtr ZBDataPtr::Elt(int32_t i) const {
    ZBDataPtrIterator it(*this);
    return i != 0 ? it.Advance(i).Current() : it.Current();
}

MgErr ZBDataPtr::GetAsNumeric(int32_t code, void* dst) const {
    return ConvertNum(m_type.GetTypeCode(), m_data, code, dst);
}

MgErr ZBDataPtr::SetFromNumeric(int32_t code, void const* src) {
    return ConvertNum(code, src, m_type.GetTypeCode(), m_data);
}

double ZBDataPtr::GetDBL() const {
    if (m_type.GetTypeCode() == kNumDouble)
        return LoadAt<double>(m_data);
    if (m_type.IsTimestamp())
        return static_cast<double>(LoadFixed(m_data));
    // Starting from 0 keeps the result defined if the conversion stores nothing.
    double v = 0;
    ConvertNum(m_type.GetTypeCode(), m_data, kNumDouble, &v);
    return v;
}

// The qualified call picks the base class's accessor. The view made here has an unknown code, so
// its own GetDBL would come straight back to this function without end.
double ZBDataPtrView::GetDBLOf(TDImp* type, unsigned char* data) {
    return ZBDataPtrView(type, data).ZBDataPtr::GetDBL();
}

void ZBDataPtr::SetDBL(double v) {
    if (m_type.GetTypeCode() == kNumDouble)
        std::memcpy(m_data, &v, sizeof v);
    else if (m_type.IsTimestamp())
        StoreFixed(m_data, Fixed(v));
    else
        ConvertNum(kNumDouble, &v, m_type.GetTypeCode(), m_data);
}

// A datum that is no timestamp passes through a double, so at most 53 significant bits of it
// survive.
void ZBDataPtr::GetTimestamp(Fixed* out) const {
    if (!out) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Bad Arg";
        return;
    }
    *out = m_type.IsTimestamp() ? LoadFixed(m_data) : Fixed(GetDBL());
}

void ZBDataPtr::SetTimestamp(Fixed const& v) {
    if (m_type.IsTimestamp())
        StoreFixed(m_data, v);
    else
        SetDBL(static_cast<double>(v));
}

int32_t ZBDataPtr::GetI32() const {
    if (m_type.GetTypeCode() == kNumInt32)
        return LoadAt<int32_t>(m_data);
    int32_t v = 0;
    ConvertNum(m_type.GetTypeCode(), m_data, kNumInt32, &v);
    return v;
}

void ZBDataPtr::SetI32(int32_t v) {
    if (m_type.GetTypeCode() == kNumInt32)
        std::memcpy(m_data, &v, sizeof v);
    else
        ConvertNum(kNumInt32, &v, m_type.GetTypeCode(), m_data);
}

MgErr ZBDataPtr::GetString(ZBSubString* out) const {
    if (!m_type.IsString()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Bad Call";
        return mgArgErr;
    }
    auto const h = LoadAt<LStrHandle>(m_data);
    // A null handle stands for the empty string and is not an error.
    if (!h)
        return out->Assign("");
    MgErr const err = out->Assign(h);
    if (err != mgNoErr)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Bad Arg";
    return err;
}

MgErr ZBDataPtr::SetString(ZBSubString const& s) {
    if (!m_type.IsString()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Bad Call";
        return mgArgErr;
    }
    // The address of the handle variable is passed, not the handle, so that the callee can store a
    // new handle there.
    return LStrHandleSetFromBuf(reinterpret_cast<LStrHandle*>(m_data), s.Text(), s.Length());
}

MgErr ZBDataPtr::CopyFrom(ZBDataPtr const& src, int32_t flags) {
    return CopyDataConvertTDR(src.m_type, m_type, src.m_data, m_data, flags);
}

uintptr_t ZBDataPtr::GetHandle() const {
    return m_data ? LoadAt<uintptr_t>(m_data) : 0;
}

// A dims of 0 accepts an array of any rank. The caller passes its own line so that the report
// points at the failed call rather than here.
bool ZBDataPtr::IsArrayOfDims(int32_t dims, int line) const {
    bool const ok = m_type.IsArray() && (dims == 0 || NumDims(m_type) == dims);
    if (!ok)
        DebugStream(kModule, line, _rcsid_, kDAbort);
    return ok;
}

int32_t ZBDataPtr::ArrayEltOffset() const {
    if (!IsArrayOfDims(0, __LINE__))
        return 0;
    return ArrayHeaderSize(EltType(), NumDims(m_type));
}

ZBArrayDataPtr ZBDataPtr::ArrayEltPtr() const {
    if (!IsArrayOfDims(0, __LINE__))
        return ZBArrayDataPtr(TDR(), nullptr, 0);
    TDR const elt = EltType();
    DSHandle const h = m_data ? *HandleVar() : nullptr;
    // A handle points to the block's address, hence the double indirection. Without a block the
    // address is null, but the element type and size are still returned.
    unsigned char* const first = h ? *h + ArrayEltOffset() : nullptr;
    return ZBArrayDataPtr(elt, first, elt.DataSizeCore(0));
}

ZBArrayDataPtr ZBDataPtr::ArrayEltEnd() const {
    ZBArrayDataPtr const first = ArrayEltPtr();
    // The product is formed in 64 bits: 300,000,000 elements of 8 bytes make 2,400,000,000, beyond
    // an int32_t. Without a block the end is null like the start, giving an empty range.
    unsigned char* const end = first.Data() ? first.Data() + int64_t{GetNumElts()} * first.EltSize() : nullptr;
    return ZBArrayDataPtr(first.Type(), end, first.EltSize());
}

// Here n counts the elements over all dimensions together; the caller stores the separate
// dimension words afterwards.
MgErr ZBDataPtr::ResizeArray(int32_t n) {
    if (!IsArrayOfDims(0, __LINE__) || !m_data)
        return mgArgErr;
    MgErr const err = SetArraySizeFromTDR(EltType(), NumDims(m_type), HandleVar(), n);
    if (err == mgNoErr && n == 0 && *HandleVar()) {
        DSDisposeHandle(*HandleVar());
        *HandleVar() = nullptr;
    }
    return err;
}

MgErr ZBDataPtr::SetArraySize(int32_t n) {
    if (!IsArrayOfDims(1, __LINE__))
        return mgArgErr;
    MgErr const err = ResizeArray(n);
    // After a resize to 0 the handle is null and there is no dimension word to write.
    if (err == mgNoErr && *HandleVar())
        std::memcpy(**HandleVar(), &n, sizeof n);
    return err;
}

MgErr ZBDataPtr::SetArraySize2D(int32_t rows, int32_t columns) {
    if (!IsArrayOfDims(2, __LINE__))
        return mgArgErr;
    // Dividing finds an overflow before the multiplication can happen. With 32768 columns the
    // limit is 65535 rows, so 65536 rows, a product of 2^31, are refused. The test for positive
    // columns also prevents a division by zero.
    if (rows < 0 || columns < 0 || (columns > 0 && rows > INT32_MAX / columns))
        return mFullErr;
    MgErr const err = ResizeArray(rows * columns);
    // The row count comes first in the block, then the column count. If either is 0 the handle is
    // null, so a 0 by 5 array keeps neither number.
    if (err == mgNoErr && *HandleVar()) {
        std::memcpy(**HandleVar(), &rows, sizeof rows);
        std::memcpy(**HandleVar() + sizeof rows, &columns, sizeof columns);
    }
    return err;
}

ZBArrayDataPtr::ZBArrayDataPtr(ZBDataPtr const& p) : ZBDataPtr(p) {
    // A type that is no array gets element size 0 instead of asking for an element type it lacks.
    m_eltSize = m_type.IsArrayBase() ? EltType().DataSizeCore(0) : 0;
}

ZBArrayDataPtr::ZBArrayDataPtr(void* data, TDR const& type) : ZBDataPtr(type, data) {
    if (!type.IsArrayBase())
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Type descriptor needs to be of Array type.";
    m_eltSize = type.IsArrayBase() ? EltType().DataSizeCore(0) : 0;
}

// The caller must hand the result to DisposeDefaultDatum, since a ZBDataPtr frees nothing itself.
// A null Data() means that no block was obtained.
ZBDataPtr NewDefaultDatum(TDR const& type) {
    void* const block = DSNewPClr(static_cast<uint32_t>(type.DataSizeCore(0)));
    ZBDataPtr p(type, block);
    if (block)
        p.InflateDefData();
    return p;
}

MgErr DisposeDefaultDatum(ZBDataPtr* p) {
    if (p->Data()) {
        // Nested handles are found through the block's bytes, so they are released before the
        // block. The pointer then keeps its type but loses its address, which makes a second call
        // harmless.
        p->DeflateData();
        DSDisposePtr(p->Data());
    }
    *p = ZBDataPtr(p->Type(), nullptr);
    return mgNoErr;
}

namespace {

// A mismatch is reported, yet a pointer is still returned, with element size 0 if the type is no
// array.
ZBArrayDataPtr AsArrayOf(ZBDataPtr const& p, int32_t dims, int line) {
    if (!p.Type().IsArray() || NumDims(p.Type()) != dims)
        DebugStream(kModule, line, _rcsid_, kDAbort);
    return ZBArrayDataPtr(p);
}

}  // namespace

ZBArrayDataPtr AsArray1D(ZBDataPtr const& p) {
    return AsArrayOf(p, 1, __LINE__);
}

ZBArrayDataPtr AsArray2D(ZBDataPtr const& p) {
    return AsArrayOf(p, 2, __LINE__);
}
