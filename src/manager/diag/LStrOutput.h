// A text sink that collects what is printed to it in a long-string handle, so that a report
// can be built in memory and handed on.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "manager/diag/StringOutput.h"
#include "manager/report/LStr.h"

class LStrOutput final : public StringOutput {
public:
    // Room for this much text in a new or reset handle.
    static constexpr int32_t kInitialRoom = 64;
    // At most this much text is appended by one print.
    static constexpr int32_t kPrintRoom = 2096;

    // Prints append only while enabled is nonzero. Throws ZBExcept when the handle cannot be
    // made (2) or copied (the memory manager's error).
    explicit LStrOutput(uint32_t enabled);
    LStrOutput(LStrOutput const& other);
    LStrOutput& operator=(LStrOutput const& other);
    ~LStrOutput() override;

    void Open(OpenMode mode) override;
    // Both return 0.
    uint32_t PrintData(char const* format, ...) override;
    uint32_t PrintDataV(char const* format, va_list args) override;
    void Flush() override;

    // Gives up the text: the caller owns the handle, and later prints do nothing.
    LStrHandle TakeHandle();
    // Empties the text, shrinking the handle back to its first size.
    void Reset();

private:
    LStrHandle m_handle = nullptr;
    uint32_t m_enabled;
};
