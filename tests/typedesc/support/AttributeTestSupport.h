// Saved and flat forms of attributes, written and read in memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/text/StringCPStr.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDAttributes.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"

using Bytes = std::vector<uint8_t>;

inline TDIter It(Bytes& bytes) {
    return TDIter(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The bytes written into the buffer.
inline Bytes HandleBytes(HandleOutputBuf& buf) {
    DSHandle h = buf.GetHandle(true);
    Bytes out;
    if (h) {
        out.assign(*h, *h + DSGetHandleSize(h));
        DSDisposeHandle(h);
    }
    return out;
}

// The saved parts of the attribute, with the size it claims for them.
inline Bytes SavedParts(TDAttributeImp const& attr, int32_t* claimed = nullptr,
                        uint32_t version = kFlatTDCurrentVersion) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, version, kBigEndianizer);
    attr.FlattenTDPartsForSaving(&writer);
    int32_t size = 0;
    attr.GetFlatSizeForSaving(&size, &writer, nullptr);
    if (claimed)
        *claimed = size;
    return HandleBytes(buf);
}

// The result of reading saved parts: the reader stays open over the bytes, so
// callers can check how far it read and go on reading.
struct SavedPartsRead {
    SavedPartsRead(TDAttributeImp& attr, Bytes const& bytes, uint32_t version)
        : in(bytes.data(), static_cast<uint32_t>(bytes.size())),
          reader(&in, version, kBigEndianizer),
          err(attr.ConstructAttr(&reader)) {}
    SavedPartsRead(SavedPartsRead const&) = delete;
    SavedPartsRead& operator=(SavedPartsRead const&) = delete;

    MemInputBuf in;
    TDDataReader reader;
    MgErr err;
};

// Reads the attribute back from its saved parts; the bytes must outlive the result.
inline SavedPartsRead ReadSavedParts(TDAttributeImp& attr, Bytes const& bytes,
                                     uint32_t version = kFlatTDCurrentVersion) {
    return {attr, bytes, version};
}

// A zeroed flat descriptor of the given total size and type code.
inline Bytes FlatHeader(uint32_t size, uint8_t code) {
    Bytes b(size, 0);
    b[0] = static_cast<uint8_t>(size >> 8);
    b[1] = static_cast<uint8_t>(size);
    b[3] = code;
    return b;
}

inline ConstPStr P(char const* s) {
    return reinterpret_cast<ConstPStr>(s);
}

inline std::string Text(ConstPStr p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string("<null>");
}

// A qualified name of the texts, outermost first.
struct QualifiedNames {
    QualifiedNames(std::initializer_list<char const*> texts) {
        for (char const* t : texts) {
            unsigned char p[256];
            CToPStr(t, p);
            list.Insert(p, -1);
        }
    }
    operator CPStrList const&() const { return list; }

    CPStrList list;
};
