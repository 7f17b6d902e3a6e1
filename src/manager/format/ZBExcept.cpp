#include "manager/format/ZBExcept.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "manager/format/PrintfEntry.h"
#include "manager/report/DebugStream.h"
#include "platform/PlatformStatus.h"

static const char _rcsid_[] = "";

namespace {

// Copies at most size - 1 characters of the text and terminates; null gives the empty text.
void CopyHead(char* out, std::size_t size, char const* text) {
    out[0] = 0;
    if (!text)
        return;
    std::size_t n = strnlen(text, size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

// Keeps the last size - 1 characters of the text.
void CopyTail(char* out, std::size_t size, char const* text) {
    out[0] = 0;
    if (!text)
        return;
    std::size_t n = std::strlen(text);
    CopyHead(out, size, n > size - 1 ? text + (n - (size - 1)) : text);
}

// The one place that formats the summary; bounded by the buffer.
void FormatSummary(char (&out)[ZBExcept::kSummarySize], MgErr err, char const* file, int line,
                   char const* detail) {
    SNPrintf(reinterpret_cast<unsigned char*>(out), sizeof out,
             reinterpret_cast<unsigned char const*>("ZBExcept. Err=%d, File=%s, Line=%d, Detail='%s'"), err, file,
             static_cast<int32_t>(line), detail);
}

// Host error numbers by name; anything not listed is a failed input or output (6).
struct OSErrorCode {
    int number;
    MgErr err;
};

constexpr OSErrorCode kOSErrors[] = {
    {EPERM, fNoPerm},   {EACCES, fNoPerm},  {EROFS, fNoPerm},  {EAGAIN, fNoPerm},
    {EDEADLK, fNoPerm}, {ENOLCK, fNoPerm},  {ENOENT, fnfErr},  {ENOTDIR, fnfErr},
    {ENAMETOOLONG, fnfErr}, {EBADF, mgArgErr}, {EINVAL, mgArgErr}, {ENOMEM, mFullErr},
    {EEXIST, fDupPath}, {ENFILE, fTMFOpen}, {EMFILE, fTMFOpen}, {ENOSPC, fDiskFull},
    {EDQUOT, fDiskFull}, {ESPIPE, fEOF},
};

}  // namespace

ZBExcept::ZBExcept(int err, char const* detail, char const* file, int line)
    : m_err(err), m_line(line) {
    m_stack.Record(2);
    CopyHead(m_detail, sizeof m_detail, detail);
    CopyTail(m_file, sizeof m_file, file);
    FormatSummary(m_summary, m_err, m_file, m_line, m_detail);
}

ZBExcept::~ZBExcept() = default;

char const* ZBExcept::what() const noexcept { return m_summary; }
MgErr ZBExcept::err() const { return m_err; }
char const* ZBExcept::file() const { return m_file; }
int ZBExcept::line() const { return m_line; }
char const* ZBExcept::diag() const { return m_detail; }
StackChain& ZBExcept::stack() { return m_stack; }
StackChain const& ZBExcept::stack() const { return m_stack; }

ZBExcept ConvertCurrentException() {
    if (!std::current_exception()) {
        DebugStream("manager/zbexcept", __LINE__, _rcsid_, kDWarn) << "Caught unknown exception";
        return ZBExcept(mgArgErr, "no exception in flight", "manager/zbexcept", __LINE__);
    }
    try {
        throw;
    } catch (std::bad_alloc const&) {
        return ZBExcept(mFullErr, "converted from std::bad_alloc", "manager/zbexcept", __LINE__);
    } catch (ZBExcept const& e) {
        DebugStream("manager/zbexcept", __LINE__, _rcsid_, kDPrintf) << e.what();
        return e;
    } catch (...) {
        DebugStream("manager/zbexcept", __LINE__, _rcsid_, kDWarn) << "Caught unknown exception";
        throw;
    }
}

extern "C" MgErr MapOSError(int32_t number) {
    if (number < 0)
        number = errnoGet();
    if (number == 0)
        return mgNoErr;
    for (OSErrorCode const& entry : kOSErrors) {
        if (entry.number == number)
            return entry.err;
    }
    return fIOErr;
}
