/*
 * Ties a datum's lifetime to a C++ object. The destructors first deflate the datum, while its
 * bytes can still be read, and then free a separate block if there is one.
 */
#include "data/dataptr/ZBDataPtrOwners.h"

#include <cstring>

#include "data/core/NumericBuiltInTDs.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDArrayHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/dataptr";

void RefuseAssign(int line) {
    DebugStream(kModule, line, _rcsid_, kDAbort) << "assign not yet supported";
}

}  // namespace

ZBLocalDataPtr::ZBLocalDataPtr(TDR const& type, MgErr* err) : ZBDataPtr(type, nullptr) {
    int32_t const size = type.DataSizeCore(0);
    unsigned char* storage =
        size <= kInlineSize ? m_inline : static_cast<unsigned char*>(DSNewPtr(static_cast<uint32_t>(size)));
    if (!storage) {
        *err = mFullErr;
        return;
    }
    // Cleared storage holds null handles, so the destructor can deflate a datum that was never
    // filled.
    std::memset(storage, 0, static_cast<size_t>(size > 0 ? size : 0));
    m_data = storage;
    *err = mgNoErr;
}

ZBLocalDataPtr::~ZBLocalDataPtr() {
    DeflateData();
    // Inline storage belongs to the object itself and must not be given to the memory manager.
    if (m_data && m_data != m_inline)
        DSDisposePtr(m_data);
}

ZBLocalDataPtr& ZBLocalDataPtr::operator=(ZBLocalDataPtr const&) {
    RefuseAssign(__LINE__);
    return *this;
}

// The base is constructed before m_handle is set to null, which works because it stores only the
// address and reads nothing through it.
ZBLocalArray::ZBLocalArray(TDR const& arrayType) : ZBArrayDataPtr(&m_handle, arrayType) {}

ZBLocalArray::ZBLocalArray(int32_t code)
    : ZBLocalArray(TDRArray(1, NumericBuiltInTD(code))) {}

ZBLocalArray::~ZBLocalArray() {
    DeflateData();
}

ZBLocalArray& ZBLocalArray::operator=(ZBLocalArray const&) {
    RefuseAssign(__LINE__);
    return *this;
}

ZBHeapDataPtr::~ZBHeapDataPtr() {
    DeflateData();
    if (m_data)
        DSDisposePtr(m_data);
    m_data = nullptr;
}

MgErr ZBHeapDataPtr::Alloc() {
    if (m_type.IsEmpty() || m_type.IsVoid())
        return mgNoErr;
    return AllocAny();
}

MgErr ZBHeapDataPtr::AllocAny() {
    m_data = static_cast<unsigned char*>(DSNewPClr(static_cast<uint32_t>(m_type.DataSizeCore(0))));
    // If inflating fails the block stays attached, and the destructor frees it.
    return m_data ? InflateDefData() : mFullErr;
}
