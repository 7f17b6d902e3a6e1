// The link-information block of a VI file: the references its link object
// holds, read back record by record through the registry of link-reference
// kinds; and the loading of the refees of the references read.
//
// Block (big-endian): int16 1, the object type, a padded Pascal name,
// int16 n and 2n bytes of descriptor, int32 count, (int16 2, record) per
// reference, int16 3. Every length is checked against the bytes left before
// it is used; a block that ends early reads as inconsistent (74).

#include <cstdint>
#include <string>

#include "data/flatten/ZBDataReader.h"
#include "linker/base/LinkGraphThread.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/registry/LinkRefRegistry.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/LinkObj";
constexpr MgErr kBadLinkInfo = 74;
constexpr int16_t kPublicMarker = 1;
constexpr int16_t kRecordMarker = 2;
constexpr int16_t kEndMarker = 3;
// Above this version a VI's block carries no descriptor.
constexpr uint32_t kLastVIDescriptorVersion = 0x04107FFF;

std::string CodeText(uint32_t code) {
    return std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// The reader over the block and the bytes it has left.
class BlockReader {
public:
    BlockReader(DSHandle block, uint32_t version, ZBContext* context)
        : m_size(block && *block ? DSGetHandleSize(block) : 0),
          m_input(block ? *block : nullptr, m_size > 0 ? uint32_t(m_size) : 0),
          m_reader(&m_input, version, context, 0, kBigEndianizer) {}

    ZBDataReader* get() { return &m_reader; }
    int64_t Left() const { return m_size > 0 ? int64_t(m_size) - int64_t(m_input.GetBytesRead()) : 0; }
    bool Has(int64_t n) const { return n >= 0 && !m_failed && n <= Left(); }
    // Takes the bytes when they are there; else fails the block.
    bool Need(int64_t n) {
        if (!Has(n) || m_reader.GetError())
            m_failed = true;
        return !m_failed;
    }
    bool Failed() { return m_failed || m_reader.GetError() != mgNoErr; }
    int16_t I16() { return Need(2) ? m_reader.ReadI16() : int16_t{0}; }

private:
    int32_t m_size;
    MemInputBuf m_input;
    ZBDataReader m_reader;
    bool m_failed = false;
};

}  // namespace

MgErr LinkObj::UnFlattenRef(ZBDataReader* reader, uint32_t objType, uint32_t version, LoadState* ls, uint32_t* code) {
    return UnFlattenLinkRef(reader, this, objType, version, ls, code);
}

MgErr LinkObj::UnFlattenRefs(DSHandle block, uint32_t version, LoadState* ls) {
    AssertLinkGraphThread();
    BlockReader in(block, version, m_identity.GetContext());
    MgErr err = mgNoErr;
    if (in.I16() != kPublicMarker && !in.Failed()) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "LinkInfo for \"" << m_identity.GetPath() << "\" has no public";
        err = kBadLinkInfo;
    }
    uint32_t objType = 0;
    if (in.Need(4))
        objType = uint32_t(in.get()->Read4Char());
    if (in.Need(1)) {
        uint32_t const length = in.get()->ReadU8();
        uint32_t const pad = (1 + length) % 2;
        if (in.Need(length + pad))
            in.get()->Skip(length + pad);
    }
    int16_t const descriptorWords = in.I16();
    if (descriptorWords != 0 && in.Need(2 * int64_t(descriptorWords))) {
        in.get()->Skip(2 * uint32_t(descriptorWords));
        if ((objType == FourCharCode("ZBIN") || objType == FourCharCode("ZBCC")) && version > kLastVIDescriptorVersion)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                << "Why do we have a descriptor for \"" << m_identity.GetPath() << "\"";
    }
    int32_t count = 0;
    if (in.Need(4))
        count = in.get()->ReadI32();
    // The count is only compared with the records read: nothing is sized by it.
    int16_t marker = in.I16();
    int32_t records = 0;
    uint32_t code = 0;
    while (!err && !in.Failed() && marker == kRecordMarker) {
        ++records;
        err = UnFlattenRef(in.get(), objType, version, ls, &code);
        // A record cut short reads as a block cut short.
        if (in.get()->GetError())
            err = kBadLinkInfo;
        if (!err)
            marker = in.I16();
    }
    if (err) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
            << "LinkObj::UnFlattenRefs: error " << int32_t(err) << " unflattening linkref class '"
            << CodeText(code).c_str() << "'." << " vi=\"" << m_identity.GetPath() << "\"";
        return err;
    }
    if (in.Failed() || marker != kEndMarker || records != count) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "linker info inconsistent for \"" << m_identity.GetPath() << "\"";
        return kBadLinkInfo;
    }
    return mgNoErr;
}

MgErr LinkObj::LoadRefees(LoadState* ls) {
    AssertLinkGraphThread();
    // Every reference is asked, also after one failed.
    MgErr first = mgNoErr;
    for (int32_t i = m_refs.Size() - 1; i >= 0; --i) {
        if (i >= m_refs.Size())
            continue;
        MgErr const err = m_refs[i]->LoadRefee(ls);
        if (!first)
            first = err;
    }
    return first;
}
