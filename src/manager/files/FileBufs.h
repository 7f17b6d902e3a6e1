// Input and output buffers over files of the file manager.
//
// FileInputBuf reads ahead up to 4096 bytes beyond each request and compacts its buffer instead
// of growing it. FileOutputBuf stages each request and writes it to the file at the next request,
// at Flush or at Close, so a request's bytes reach the file one request late.
#pragma once

#include <cstdint>

#include "manager/files/FileManager.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"

class FileInputBuf final : public InputBuf {
public:
    // Opens the file read-only and owns it; the open result becomes the error.
    explicit FileInputBuf(Path_t** path);
    // Reads an open file that the caller keeps; at destruction the file is left just after the
    // bytes consumed.
    explicit FileInputBuf(File file);
    ~FileInputBuf() override;

    uint8_t const* GetDataPointer(uint32_t n, MgErr& err, uint32_t* got, int32_t peek) override;
    uint32_t GetBytesRead() const override { return m_consumed; }
    // The file's size; -1 after an error or when it cannot be told.
    int32_t GetSize() const override;

private:
    void Allocate();

    File m_file = nullptr;
    bool m_ownsFile;
    MgErr m_error = mgNoErr;
    UHandle m_buffer = nullptr;
    uint32_t m_start = 0;     // first unconsumed byte
    uint32_t m_end = 0;       // after the last valid byte
    uint32_t m_capacity = 0;
    uint32_t m_consumed = 0;
};

class FileOutputBuf final : public OutputBuf {
public:
    // Creates the file, replacing one that exists, and owns it; the result becomes the error.
    explicit FileOutputBuf(Path_t** path);
    // Writes to an open file that the caller keeps.
    explicit FileOutputBuf(File file);
    // Closes an owned file, else flushes.
    ~FileOutputBuf() override;

    uint8_t* GetDataPointer(uint32_t n, MgErr& err) override;
    uint32_t GetBytesWritten() const override { return m_total; }

    // Writes the bytes of the last request to the file; the buffer's error.
    MgErr Flush();
    // Flushes and closes the file; the buffer's error.
    MgErr Close();

private:
    MgErr m_error = mgNoErr;
    File m_file = nullptr;
    bool m_ownsFile;
    UHandle m_buffer = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_pending = 0;  // bytes of the last request, not yet written
    uint32_t m_total = 0;
};

// The whole file at the path in a new handle: 0, the file manager's error,
// 2 without memory or the corrupt-data error for a short read.
MgErr FReadWholeFile(Path_t** path, UHandle* out);
