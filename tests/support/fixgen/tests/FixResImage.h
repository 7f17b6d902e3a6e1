// A generated file opened read-only through the engine's resource reader,
// with its resources taken out by type and id.
#pragma once

#include <gtest/gtest.h>

#include "FixBytes.h"
#include "FixCompress.h"
#include "manager/memory/MemoryManager.h"
#include "manager/resfile/ResourceManager.h"

class FixResImage {
public:
    explicit FixResImage(FixBytes const& bytes) {
        UHandle image = FixNewHandle(bytes);
        EXPECT_NE(image, nullptr);
        if (!image)
            return;
        m_err = ROpenFileRefnum(nullptr, 1, &m_file, nullptr, nullptr, image);
        if (m_err)
            DSDisposeHandle(image);
    }
    ~FixResImage() {
        if (m_file)
            RCloseFile(m_file);
    }
    FixResImage(FixResImage const&) = delete;
    FixResImage& operator=(FixResImage const&) = delete;

    MgErr Error() const { return m_err; }
    RsrcFile_t* File() const { return m_file; }
    bool Has(uint32_t type, int32_t id = 0) const {
        int32_t exists = 0;
        return m_file && RExists(m_file, type, id, &exists) == mgNoErr && exists;
    }
    // The resource's bytes; empty when it is missing.
    FixBytes Bytes(uint32_t type, int32_t id = 0) const {
        UHandle h = nullptr;
        if (!m_file || RGet(m_file, type, id, &h) != mgNoErr || !h)
            return {};
        return FixBytes(*h, *h + DSGetHandleSize(h));
    }
    // The resource expanded from its compressed form; empty on failure.
    FixBytes Expanded(uint32_t type, int32_t id = 0) const {
        FixBytes bytes;
        FixExpand(Bytes(type, id), &bytes);
        return bytes;
    }

private:
    RsrcFile_t* m_file = nullptr;
    MgErr m_err = 1;
};
