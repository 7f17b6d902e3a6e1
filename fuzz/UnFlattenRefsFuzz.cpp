// Reads arbitrary bytes as the link-information block of a VI file (byte 0
// picks the version word) from a handle of exactly their size, with every
// kind the engine registers. Records of the fuzz kind carry a saved record
// of any registered kind and are read by that kind's own reader, so that
// every reader is reached through the block. The result is 0 or an error,
// never a read past the handle.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "LinkInfoFuzzTypes.h"
#include "data/flatten/ZBDataReader.h"
#include "linker/LinkerInit.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/linkobj/LinkRef.h"
#include "linker/records/LinkRefSaveInfo.h"
#include "linker/registry/LinkRefRegistry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "variable/VariableRefTypes.h"

namespace {

class FuzzHolder final : public LinkObj {
public:
    explicit FuzzHolder(LinkIdentity const& id) : LinkObj(id) {}
    uint32_t GetType() const override { return kLinkObjVI; }
};

// A code, then that kind's saved record read by its registered reader.
MgErr UnFlattenFuzzRecord(ZBDataReader* reader, LinkObj*, LoadState*) {
    auto const code = uint32_t(reader->Read4Char());
    if (MgErr err = reader->GetError())
        return err;
    LinkRefReg const* const reg = LinkRefReg::Find(code);
    if (!reg || !reg->SaveInfoReader())
        return 74;
    MgErr err = mgNoErr;
    std::unique_ptr<LinkRefSaveInfo> const record(reg->SaveInfoReader()(&err, code, reader));
    Check((err == mgNoErr) == (record != nullptr));
    return err;
}

constexpr LinkRefReg kFuzzKind(kFuzzRecordKind, UnFlattenFuzzRecord, ReadKindNotBuilt);

LinkObj* Start() {
    if (StartTypeDescTarget() != 0)
        return nullptr;
    EnsureUserInterfaceThread();
    if (InitLinker() != mgNoErr)
        return nullptr;
    RegisterVariableRefTypes();
    kFuzzKind.Register();
    static unsigned char const kName[] = "\x09" "holder.vi";
    static unsigned char const kDrive[] = "\x01" "c";
    Path_t** const path = FMakePath(nullptr, fAbsPath, kDrive, kName, nullptr);
    auto* holder = new FuzzHolder(LinkIdentity(kName, nullptr, path, LinkIdentity::kNotArchiveMember));
    FDisposePath(path);
    LinkObj::CompleteCreation(holder, nullptr);
    return holder;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static LinkObj* const s_holder = Start();
    if (!s_holder || size < 1 || size > (1u << 20))
        return 0;
    uint32_t const version = kLinkInfoVersions[data[0] % kLinkInfoVersionCount];
    DSHandle const block = DSNewHandle(uint32_t(size - 1));
    if (!block)
        return 0;
    if (size > 1)
        std::memcpy(*block, data + 1, size - 1);
    MgErr const err = s_holder->UnFlattenRefs(block, version, nullptr);
    // The kinds built so far may make references; each goes before the next
    // input.
    while (s_holder->GetRefs().Size() > 0)
        s_holder->GetRefs()[0]->RemoveNoRecurse();
    // The least block read cleanly: marker, type, empty name, no
    // descriptor, count and end marker.
    Check(err != mgNoErr || size - 1 >= 16);
    DSDisposeHandle(block);
    return 0;
}
