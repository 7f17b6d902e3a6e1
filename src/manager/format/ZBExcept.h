// The engine's one exception class, its conversion back to an error code at subsystem
// boundaries, and the mapping of the host's error numbers to error codes.
#pragma once

#include <cstdint>
#include <exception>

#include "manager/report/MgErr.h"
#include "manager/report/StackChain.h"

// The file manager's error codes, which MapOSError gives.
inline constexpr MgErr fEOF = 4;       // end of file, or a position outside the file
inline constexpr MgErr fIsOpen = 5;    // file already open
inline constexpr MgErr fIOErr = 6;     // failed input or output
inline constexpr MgErr fNoPerm = 8;    // no permission, or read-only
inline constexpr MgErr fDiskFull = 9;  // no room left on the device
inline constexpr MgErr fDupPath = 10;  // an existing file where a new one is required
inline constexpr MgErr fTMFOpen = 11;  // too many files open

class ZBExcept : public std::exception {
public:
    static constexpr int kDetailSize = 128;
    static constexpr int kFileSize = 32;
    static constexpr int kSummarySize = 256;

    // Keeps the first 127 characters of the detail and the last 31 of the file text; either may
    // be null.
    ZBExcept(int err, char const* detail, char const* file, int line);
    ~ZBExcept() override;

    // "ZBExcept. Err=%d, File=%s, Line=%d, Detail='%s'".
    char const* what() const noexcept override;
    virtual MgErr err() const;
    virtual char const* file() const;
    virtual int line() const;
    virtual char const* diag() const;
    virtual StackChain& stack();
    virtual StackChain const& stack() const;

private:
    MgErr m_err;
    char m_detail[kDetailSize];
    char m_file[kFileSize];
    int32_t m_line;
    char m_summary[kSummarySize];
    StackChainFS<8> m_stack;
};

// Call inside a catch-all handler: describes the exception in flight. std::bad_alloc becomes
// code 2; a ZBExcept is reported at level 0 and copied; anything else is reported at level 3 and
// thrown on to the caller's handler.
ZBExcept ConvertCurrentException();

extern "C" {

// The error code for a host error number (errno values, mapped by name); a negative number
// stands for the calling task's current one (errnoGet).
MgErr MapOSError(int32_t number);

}  // extern "C"
