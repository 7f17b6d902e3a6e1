#include "FixGen.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "FixVI.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryManager.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/ZBResFile.h"
#include "manager/text/Sha256.h"
#include "diagram/nodes/AutomationNodes.h"
#include "dotnet/DNTypeDescServices.h"
#include "objmgr/core/RIDoClassRelations.h"
#include "server/base/ZBObjClassTable.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/builtin/TDTable.h"

namespace fs = std::filesystem;

MgErr FixGenStart() {
    if (!MemManagerIsInitialized())
        if (MgErr const err = MemManagerInit(nullptr))
            return err;
    RegisterTypeDescFamilies();
    // The object classes the built-in table's refnums ask for.
    InstallZBObjClassServices();
    InstallRIDoClassServices();
    InstallDotNetTDServices();
    InstallAutoRIDoServices();
    if (!IsTDTableAllocated())
        if (MgErr const err = InitTDTable())
            return err;
    return InitResourceManager();
}

MgErr WriteFixtures(fs::path const& dir, std::vector<std::string> const& names, std::string* failure) {
    std::vector<FixtureDef const*> chosen;
    if (names.empty())
        for (FixtureDef const& f : FixtureDefs())
            chosen.push_back(&f);
    for (std::string const& n : names) {
        FixtureDef const* f = FindFixture(n);
        if (!f) {
            *failure = "no fixture " + n;
            return mgArgErr;
        }
        chosen.push_back(f);
    }
    for (FixtureDef const* f : chosen) {
        FixBytes bytes;
        if (MgErr const err = f->build(&bytes)) {
            *failure = std::string(f->name) + ": error " + std::to_string(err);
            return err;
        }
        fs::path const file = dir / f->name;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
        if (ec || !out) {
            *failure = "cannot write " + file.string();
            return fIOErr;
        }
    }
    return mgNoErr;
}

MgErr WriteLayoutHeaders(fs::path const& dir, std::string* failure) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (FixLayoutDef const& def : FixLayoutDefs()) {
        FixVIDesc const desc = def.describe();
        std::unique_ptr<DSTM> map;
        FixLayout layout;
        if (MgErr const err = FixTypeMap(desc, &map, &layout)) {
            *failure = std::string(def.prefix) + ": the type map fails with " + std::to_string(err);
            return err;
        }
        std::string const text = FixLayoutHeader(desc, layout);
        fs::path const file = dir / (std::string(def.prefix) + "Layout.h");
        // Left alone when unchanged, so that the blobs are not rebuilt.
        std::ifstream old(file);
        std::string const before{std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()};
        if (before == text)
            continue;
        std::ofstream out(file, std::ios::trunc);
        out << text;
        if (!out) {
            *failure = "cannot write " + file.string();
            return fIOErr;
        }
    }
    return mgNoErr;
}

namespace {

// The image opened read-only through the engine's reader.
MgErr OpenImage(FixBytes const& image, std::unique_ptr<ResFile>* file) {
    UHandle h = FixNewHandle(image);
    if (!h)
        return mFullErr;
    ResFile* raw = nullptr;
    MgErr const err = ResFileFactory::ROpenMemFile(h, &raw, nullptr, nullptr);
    if (err) {
        DSDisposeHandle(h);
        return err;
    }
    file->reset(raw);
    return mgNoErr;
}

FixBytes DataOf(Resource const* r) {
    auto const* p = static_cast<uint8_t const*>(r->GetData());
    return p ? FixBytes(p, p + r->GetSize()) : FixBytes();
}

}  // namespace

MgErr FixListResources(FixBytes const& image, std::vector<FixResInfo>* out) {
    std::unique_ptr<ResFile> file;
    if (MgErr const err = OpenImage(image, &file))
        return err;
    out->clear();
    int32_t types = 0;
    if (MgErr const err = file->RCountTypes(&types))
        return err;
    for (int32_t t = 1; t <= types; ++t) {
        uint32_t type = 0;
        int32_t count = 0;
        if (MgErr const err = file->RGetIndType(&type, t))
            return err;
        if (MgErr const err = file->RCount(type, &count))
            return err;
        for (int32_t i = 1; i <= count; ++i) {
            Resource* r = nullptr;
            if (MgErr const err = file->RGetInd(type, i, &r))
                return err;
            int32_t id = 0;
            r->RGetInfo(&id, nullptr, nullptr);
            FixBytes const data = DataOf(r);
            out->push_back({type, id, int32_t(data.size()), Sha256Hex(data.data(), data.size())});
            r->RRelease();
        }
    }
    return file->RCloseFile();
}

MgErr FixResourceBytes(FixBytes const& image, uint32_t type, int32_t id, FixBytes* out) {
    std::unique_ptr<ResFile> file;
    if (MgErr const err = OpenImage(image, &file))
        return err;
    Resource* r = nullptr;
    if (MgErr const err = file->RGet(type, id, &r))
        return err;
    *out = DataOf(r);
    r->RRelease();
    return file->RCloseFile();
}
