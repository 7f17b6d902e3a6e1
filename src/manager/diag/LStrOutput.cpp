#include "manager/diag/LStrOutput.h"

#include <cstddef>

#include "manager/format/PrintfEngine.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/ZbString.h"

namespace {

constexpr char kSource[] = "manager/LStrOutput";
constexpr char kAllocFailed[] = "LStrOutput could not allocate LStr Handle";
constexpr uint32_t kCountSize = uint32_t(offsetof(LStr, str));

UHandle* AsHandleVar(LStrHandle* var) {
    return reinterpret_cast<UHandle*>(var);
}

}  // namespace

LStrOutput::LStrOutput(uint32_t enabled)
    : m_handle(reinterpret_cast<LStrHandle>(DSNewHandle(kCountSize + kInitialRoom))), m_enabled(enabled) {
    if (!m_handle)
        throw ZBExcept(mFullErr, kAllocFailed, kSource, __LINE__);
    (*m_handle)->cnt = 0;
}

LStrOutput::LStrOutput(LStrOutput const& other) : StringOutput(other), m_enabled(other.m_enabled) {
    if (MgErr err = DSCopyHandle(AsHandleVar(&m_handle), reinterpret_cast<UHandle>(other.m_handle)))
        throw ZBExcept(err, kAllocFailed, kSource, __LINE__);
}

LStrOutput& LStrOutput::operator=(LStrOutput const& other) {
    if (this == &other)
        return *this;
    if (MgErr err = DSCopyHandle(AsHandleVar(&m_handle), reinterpret_cast<UHandle>(other.m_handle)))
        throw ZBExcept(err, kAllocFailed, kSource, __LINE__);
    m_enabled = other.m_enabled;
    return *this;
}

LStrOutput::~LStrOutput() {
    if (m_handle)
        DSDisposeHandle(reinterpret_cast<UHandle>(m_handle));
}

void LStrOutput::Open(OpenMode) {}

uint32_t LStrOutput::PrintData(char const* format, ...) {
    va_list args;
    va_start(args, format);
    PrintDataV(format, args);
    va_end(args);
    return 0;
}

uint32_t LStrOutput::PrintDataV(char const* format, va_list args) {
    if (!m_handle || !m_enabled || !format)
        return 0;
    auto const handle = reinterpret_cast<UHandle>(m_handle);
    int32_t const count = (*m_handle)->cnt;
    if (DSSetHandleSize(handle, kCountSize + uint32_t(count) + kPrintRoom) != mgNoErr)
        return 0;
    int32_t n = SPrintfv((*m_handle)->str + count, kPrintRoom, reinterpret_cast<unsigned char const*>(format),
                         StrLen(format), args);
    if (n < 0)
        n = 0;
    else if (n > kPrintRoom)
        n = kPrintRoom;
    (*m_handle)->cnt = count + n;
    DSSetHandleSize(handle, kCountSize + uint32_t(count + n));
    return 0;
}

void LStrOutput::Flush() {}

LStrHandle LStrOutput::TakeHandle() {
    LStrHandle const taken = m_handle;
    m_handle = nullptr;
    return taken;
}

void LStrOutput::Reset() {
    if (!m_handle)
        return;
    DSSetHandleSize(reinterpret_cast<UHandle>(m_handle), kCountSize + kInitialRoom);
    (*m_handle)->cnt = 0;
}
