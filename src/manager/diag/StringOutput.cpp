/*
 * Formats printf-style text and sends it to standard error, to a file, or to two outputs at once.
 * The base class counts the prints and guards against re-entry, and leaves the formatting and
 * writing to VPrintData; the fork hands each print to its outputs instead. A file output has to be
 * opened before it writes anything.
 */
#include "manager/diag/StringOutput.h"

#include <initializer_list>

#include "manager/format/PrintfEngine.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "platform/PlatformFiles.h"

void StringOutput::Open(OpenMode) {}

uint32_t StringOutputBase::PrintData(char const* format, ...) {
    va_list args;
    va_start(args, format);
    uint32_t const count = PrintDataV(format, args);
    va_end(args);
    return count;
}

uint32_t StringOutputBase::PrintDataV(char const* format, va_list args) {
    // A print made while this output is still formatting is dropped, since it would overwrite the
    // buffer in use; the count stays unchanged.
    if (m_busy)
        return m_count;
    m_busy = true;
    VPrintData(format, args);
    m_busy = false;
    return ++m_count;
}

template <int32_t Capacity>
void StringOutputConsole<Capacity>::VPrintData(char const* format, va_list args) {
    CStrPrintfv(m_buffer, Capacity, format, args);
    DebugStreamPutStdErr(m_buffer);
}

// The template's body is in this source file, so other sources can link only the sizes
// instantiated here.
template class StringOutputConsole<2048>;
template class StringOutputConsole<512>;

StringOutputFile::StringOutputFile(FileLoc const& location) : m_location(location.Clone()) {
    m_buffer[0] = 0;
}

StringOutputFile::~StringOutputFile() {
    if (m_isOpen)
        PlatformFileClose(m_stream);
}

void StringOutputFile::Open(OpenMode mode) {
    if (m_isOpen)
        return;
    PlatformFileMode const how = mode == kOpenNew ? PlatformFileMode::kTruncate : PlatformFileMode::kAppendRead;
    // On failure the output stays closed: later prints write nothing, though PrintDataV still
    // counts them, and Open may be tried again.
    if (PlatformFileOpen(m_location->FullPathAsCStr(), how, &m_stream) != 0)
        return;
    if (mode == kOpenAppend)
        PlatformFileSeek(m_stream, 0, PlatformSeekFrom::kEnd);
    m_isOpen = true;
}

void StringOutputFile::Flush() {
    if (m_isOpen)
        PlatformFileFlush(m_stream);
}

void StringOutputFile::VPrintData(char const* format, va_list args) {
    if (!m_isOpen)
        return;
    int32_t const n = CStrPrintfv(m_buffer, kBufferSize, format, args);
    PlatformFileWrite(m_stream, m_buffer, static_cast<size_t>(n));
}

StringOutputFork::~StringOutputFork() {
    if (m_owns) {
        delete m_first;
        delete m_second;
    }
}

void StringOutputFork::Open(OpenMode mode) {
    for (StringOutput* out : {m_first, m_second})
        if (out)
            out->Open(mode);
}

uint32_t StringOutputFork::PrintData(char const* format, ...) {
    va_list args;
    va_start(args, format);
    uint32_t const count = PrintDataV(format, args);
    va_end(args);
    return count;
}

uint32_t StringOutputFork::PrintDataV(char const* format, va_list args) {
    uint32_t count = 0;
    for (StringOutput* out : {m_first, m_second}) {
        if (!out)
            continue;
        va_list copy;
        // Formatting uses up a va_list, so each output gets its own copy. The result is the count
        // of the last output present, or 0 without any.
        va_copy(copy, args);
        count = out->PrintDataV(format, copy);
        va_end(copy);
    }
    return count;
}

void StringOutputFork::Flush() {
    for (StringOutput* out : {m_first, m_second})
        if (out)
            out->Flush();
}

std::unique_ptr<StringOutput> NewStringOutputStdErr() {
    return std::make_unique<StringOutputStdErr>();
}

std::unique_ptr<StringOutput> NewStringOutputFile(FileLoc const& location) {
    return std::make_unique<StringOutputFile>(location);
}
