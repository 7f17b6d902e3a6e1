/*
 * Implements what requests that complete later have in common: numbering them, finishing them a
 * single time and printing them to the debug log. FinishOnce lets the first completer through to
 * the derived class's Finish. For property requests that records the result, runs the callback and
 * then drops the error text, while method requests leave Finish to their derived classes.
 */
#include "server/base/AsyncRef.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "manager/report/DebugStream.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";

// "0x" and the pointer's hexadecimal digits at its full width.
std::string Ptr(void const* p) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*" PRIxPTR, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<uintptr_t>(p));
    return text;
}

template <class F>
std::string FnPtr(F f) {
    return f ? Ptr(reinterpret_cast<void const*>(f)) : Ptr(nullptr);
}

}  // namespace

namespace {

// 0 names no request, and a server's refusals of a greeting or of
// credentials carry 11: no request is given either.
constexpr uint32_t kRefusalId = 11;

uint32_t NextRequestId() {
    static std::atomic<uint32_t> last{0};
    uint32_t id = 0;
    // Draws again on a reserved number: after 10 comes 12, and when the counter wraps, 0 is passed
    // over for 1. Relaxed order is enough because only the number itself has to be distinct.
    while (id == 0 || id == kRefusalId)
        id = last.fetch_add(1, std::memory_order_relaxed) + 1;
    return id;
}

}  // namespace

AsyncRef::AsyncRef(AppRefCore* owner_) : owner(owner_), startTime(MilliSecs()), requestId(NextRequestId()) {}

bool AsyncRef::FinishOnce(int err, unsigned char* errText, void* conn) {
    // The exchange tests and sets the flag in one step, so of two racing threads just one goes on.
    // The flag is set before Finish runs, so IsFinished can be true while the callback is still
    // under way.
    if (m_finished.exchange(true, std::memory_order_acq_rel))
        return false;
    Finish(err, errText, conn);
    return true;
}

void AsyncRef::DBPrint(char const* prefix) {
    char errText[16];
    std::snprintf(errText, sizeof errText, "%4ld", static_cast<long>(error));
    // The text is length-prefixed: byte 0 holds the length and the characters follow, with no
    // terminator relied on.
    std::string const eStr = errorText ? std::string(reinterpret_cast<char const*>(errorText + 1), errorText[0]) : "NULL";
    std::string const text = std::string("++++++ ") + (prefix ? prefix : "") + ":" + GetClassString() + " (" +
                             Ptr(this) + ") (AsyncRef)\n" + "\t\tapro=" + Ptr(owner) + ";" + " next=" + Ptr(next) +
                             ";" + " uDat=" + Ptr(userData) + "\n" + "\t\terr =" + errText + ";" + " eStr=" + eStr;
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << text.c_str();
}

MethAsyncRef::MethAsyncRef(AppRefCore* owner_, uint32_t classId_, int32_t selector_, int32_t paramCount_,
                           ZBObjParamRec* params_)
    : AsyncRef(owner_), classId(classId_), selector(selector_), paramCount(paramCount_), params(params_) {}

void MethAsyncRef::DBPrint(char const* prefix) {
    AsyncRef::DBPrint(prefix);
    char text[256];
    // The selector passes through uint32_t so that a negative one prints as eight hex digits even
    // where long has 64 bits.
    std::snprintf(text, sizeof text,
                  "... (MethAsyncRef continued)\n\t\tcbak=%s; clas=0x%08lx\n\t\tmsel=0x%08lx; nPar=%4ld; pVec=%s",
                  FnPtr(GetCallback()).c_str(), static_cast<unsigned long>(classId),
                  static_cast<unsigned long>(static_cast<uint32_t>(selector)), static_cast<long>(paramCount),
                  Ptr(params).c_str());
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << text;
}

PropAsyncRefBase::PropAsyncRefBase(AppRefCore* owner_, uint32_t classId_, int32_t entryCount_,
                                   ZBObjParamRec* entries_)
    : AsyncRef(owner_), classId(classId_), entryCount(entryCount_), entries(entries_) {}

void PropAsyncRefBase::Finish(int err, unsigned char* errText, void*) {
    // The result must be stored before Notify, since the callback gets only the reference and its
    // user data. Whether anybody waits is ignored here because no reply is read.
    RecordResult(err, errText);
    Notify();
    // The text belongs to the caller and is valid only during Finish, so the pointer is not left
    // behind. This write follows the callback, which therefore must not delete the reference.
    errorText = nullptr;
}
