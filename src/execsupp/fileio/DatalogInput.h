// The bytes of an open file between two offsets as the input of a binary
// reader: a request past the end of the window is refused before anything
// is allocated for it, so a size read from the file never reaches beyond
// the file. The bytes consumed may be kept as they pass.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/files/FileManager.h"
#include "execsupp/fileio/FilePosition.h"
#include "manager/memory/InputBuf.h"

class DatalogInput final : public InputBuf {
public:
    // Reads from start on; the file's position is the input's own while it lives.
    DatalogInput(File fd, int64_t start, int64_t end);
    ~DatalogInput() override;

    uint8_t const* GetDataPointer(uint32_t n, MgErr& err, uint32_t* got, int32_t peek) override;
    uint32_t GetBytesRead() const override { return m_consumed; }
    // The window's size.
    int32_t GetSize() const override;

    // The consumed bytes are appended to keep (null: none are kept).
    void KeepConsumed(std::vector<uint8_t>* keep) { m_keep = keep; }
    int64_t Position() const { return m_start + m_consumed; }

private:
    File m_fd;
    int64_t m_start;
    int64_t m_end;
    MgErr m_error = mgNoErr;
    std::vector<uint8_t> m_buffer;
    size_t m_first = 0;  // first unconsumed byte of the buffer
    uint32_t m_consumed = 0;
    std::vector<uint8_t>* m_keep = nullptr;
};
