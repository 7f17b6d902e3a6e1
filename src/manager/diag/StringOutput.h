// Text sinks of the diagnostics: an output is written with printf-style calls without knowing
// whether the text goes to a file, to standard error, to a long string or to two sinks at once.
// Formats are those of the engine's printf (zbprintf.h), so "%H", "%P", "%z" and positional
// arguments work on every sink. No operation reports an error: a file that cannot be opened
// leaves a sink that drops its text, and text beyond a sink's buffer is cut.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>

#include "manager/diag/FileLoc.h"

struct PlatformFile;

class StringOutput {
public:
    enum OpenMode : int32_t {
        kOpenNew = 0,    // start afresh: a file is created or emptied
        kOpenAppend = 1  // append at the end; any other value appends without seeking first
    };

    virtual ~StringOutput() = default;
    // Does nothing unless the sink needs opening (files).
    virtual void Open(OpenMode mode);
    // Each returns the number of prints the sink completed.
    virtual uint32_t PrintData(char const* format, ...) = 0;
    virtual uint32_t PrintDataV(char const* format, va_list args) = 0;
    virtual void Flush() = 0;
};

// Formats into a buffer of the derived class and hands the text on; a print that reaches the
// sink from inside its own print is dropped.
class StringOutputBase : public StringOutput {
public:
    uint32_t PrintData(char const* format, ...) override;
    uint32_t PrintDataV(char const* format, va_list args) override;
    void Flush() override {}

protected:
    virtual void VPrintData(char const* format, va_list args) = 0;

private:
    uint32_t m_count = 0;
    bool m_busy = false;
};

// Writes to standard error, at most Capacity bytes a print.
template <int32_t Capacity>
class StringOutputConsole : public StringOutputBase {
public:
    static constexpr int32_t kBufferSize = Capacity;

protected:
    void VPrintData(char const* format, va_list args) override;

private:
    char m_buffer[Capacity + 1];
};

extern template class StringOutputConsole<2048>;
extern template class StringOutputConsole<512>;

class StringOutputStdErr final : public StringOutputConsole<2048> {};

// Writes to the debug print channel, standard error on this system.
class StringOutputDPrintf final : public StringOutputConsole<512> {};

// Writes to the file of a location; Open must run before the first print.
class StringOutputFile final : public StringOutputBase {
public:
    static constexpr int32_t kBufferSize = 2048;

    explicit StringOutputFile(FileLoc const& location);
    ~StringOutputFile() override;
    StringOutputFile(StringOutputFile const&) = delete;
    StringOutputFile& operator=(StringOutputFile const&) = delete;

    void Open(OpenMode mode) override;
    void Flush() override;
    bool IsOpen() const { return m_isOpen; }

protected:
    void VPrintData(char const* format, va_list args) override;

private:
    PlatformFile* m_stream = nullptr;
    std::unique_ptr<FileLoc> m_location;
    bool m_isOpen = false;
    char m_buffer[kBufferSize + 1];
};

// Writes everything to two sinks, either of which may be null; deletes them when it owns them.
class StringOutputFork final : public StringOutput {
public:
    StringOutputFork(StringOutput* first, StringOutput* second, bool owns)
        : m_first(first), m_second(second), m_owns(owns) {}
    ~StringOutputFork() override;
    StringOutputFork(StringOutputFork const&) = delete;
    StringOutputFork& operator=(StringOutputFork const&) = delete;

    void Open(OpenMode mode) override;
    // The count of the last sink printed to; 0 when both are null.
    uint32_t PrintData(char const* format, ...) override;
    uint32_t PrintDataV(char const* format, va_list args) override;
    void Flush() override;

private:
    StringOutput* m_first;
    StringOutput* m_second;
    bool m_owns;
};

// New sinks on the heap; the file sink keeps its own copy of the location and still needs Open.
std::unique_ptr<StringOutput> NewStringOutputStdErr();
std::unique_ptr<StringOutput> NewStringOutputFile(FileLoc const& location);
