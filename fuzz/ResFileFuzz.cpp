// Opens arbitrary bytes as a resource-file image and walks every resource: counts, indexes,
// names, data, string lists, long-string lists and paths. Whatever opens is then copied into a
// file in memory, imaged and reopened, and must come back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/RFReadWrite.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/ZBResFile.h"

namespace {

using Contents = std::map<std::tuple<uint32_t, int32_t>, std::tuple<std::string, std::string>>;

// Every resource that loads, with its name; the list readers are run over each one.
Contents Walk(ResFile* f) {
    Contents out;
    int32_t types = 0;
    Check(f->RCountTypes(&types) == mgNoErr && types >= 0);
    int32_t fileAttrs = 0;
    Check(f->RGetFileAttrs(&fileAttrs) == mgNoErr && (fileAttrs & rsrc::kMapReadOnly));
    // An image in memory has no file and no date.
    uint32_t date = 1;
    int32_t readOnly = 0;
    Check(f->RGetModDate(nullptr, &date, &readOnly) == mgNoErr && date == 0 && readOnly == 1);
    // Outputs that are missing are refused.
    Check(f->RCountTypes(nullptr) == mgArgErr && f->RGetIndType(nullptr, 1) == mgArgErr &&
          f->RGetFileAttrs(nullptr) == mgArgErr && f->RGetModDate(nullptr, nullptr, nullptr) == mgArgErr);
    RFReader reader(f);
    for (int32_t t = 1; t <= types; ++t) {
        uint32_t type = 0;
        Check(f->RGetIndType(&type, t) == mgNoErr);
        int32_t count = 0;
        Check(f->RCount(type, &count) == mgNoErr && count > 0);
        Resource* r = nullptr;
        Check(f->RGetInd(type, 0, &r) == rNotFound && f->RGetInd(type, count + 1, &r) == rNotFound);
        Check(f->RGet(type, 0, nullptr) == mgArgErr && f->RGetInd(type, 1, nullptr) == mgArgErr &&
              f->RCount(type, nullptr) == mgArgErr && f->RExists(type, 0, nullptr) == mgArgErr &&
              f->RUniqueID(type, nullptr) == mgArgErr && f->GetResourceForHandle(nullptr, nullptr) == mgArgErr);
        // An id proposed as unique is none of the type's.
        int32_t unique = 0;
        if (f->RUniqueID(type, &unique) == mgNoErr) {
            int32_t exists = 1;
            Check(f->RExists(type, unique, &exists) == rNotFound && exists == 0);
        }
        for (int32_t i = 1; i <= count; ++i) {
            if (f->RGetInd(type, i, &r) != mgNoErr)
                continue;
            int32_t id = 0;
            uint32_t gotType = 0;
            unsigned char name[256] = {};
            Check(r->RGetInfo(&id, &gotType, name) == mgNoErr && gotType == type);
            int32_t size = -1;
            Check(r->RSize(&size) == mgNoErr && size == r->GetSize() && size >= 0);
            uint8_t const* data = static_cast<uint8_t const*>(r->GetData());
            std::string bytes(reinterpret_cast<char const*>(data), size_t(size));
            Resource* again = nullptr;
            Check(f->RGet(type, id, &again) == mgNoErr && again == r);
            // The first of the name may be one that does not load.
            if (name[0] > 0) {
                const MgErr named = f->RGetNamed(type, name, &again);
                Check(named == mgNoErr || named == rNotFound);
            }
            int32_t exists = 0;
            Check(f->RExists(type, id, &exists) == mgNoErr && exists == 1);
            out[{type, id}] = {bytes, std::string(reinterpret_cast<char*>(name + 1), name[0])};

            for (int32_t k = 0; k < 4; ++k) {
                ConstPStr s = nullptr;
                if (f->RGetIndStringPtr(&s, id, k, type) == mgNoErr)
                    Check(s >= data && s + 1 + s[0] <= data + size);
                LStrHandle ls = nullptr;
                if (reader.GetIndLString(&ls, id, k, type) == mgNoErr)
                    Check(ls && (*ls)->cnt >= 0 && (*ls)->cnt <= size);
                DSDisposeHandle(reinterpret_cast<UHandle>(ls));
                Path_t** p = nullptr;
                if (k == 0)
                    reader.GetPath(type, id, &p);
                else if (type == kRsrcTypePTHs)
                    reader.GetIndPath(&p, id, k);
                FDestroyPath(&p);
            }
            unsigned char s[256];
            reader.GetString(id, s);
            Resource* found = nullptr;
            UHandle h = r->GetSharedDSHandle();
            if (h)
                Check(f->GetResourceForHandle(h, &found) == mgNoErr && found == r);
            // The image is open read-only: no attribute of it changes.
            int32_t attrs = 0;
            Check(r->RGetAttrs(&attrs) == mgNoErr);
            Check(r->RSetAttrs(attrs | rsrc::kResProtected) == fNoPerm && r->RChanged() == fNoPerm);
            // A resource let go of loads again with the same bytes; one marked changed stays.
            if (attrs & rsrc::kResChanged) {
                Check(r->RRelease() == mgArgErr);
            } else {
                Check(r->RRelease() == mgNoErr);
                Check(f->RGet(type, id, &r) == mgNoErr && r->GetSize() == size);
                Check(size == 0 || std::memcmp(r->GetData(), bytes.data(), size_t(size)) == 0);
            }
        }
    }
    return out;
}

void RoundTrip(Contents const& contents) {
    ResFile* mem = nullptr;
    Check(ResFileFactory::RNewMemFile(&mem, 0, 0) == mgNoErr);
    for (auto const& [key, value] : contents) {
        auto const& [type, id] = key;
        auto const& [bytes, name] = value;
        unsigned char pname[256];
        pname[0] = uint8_t(name.size());
        std::memcpy(pname + 1, name.data(), name.size());
        Check(mem->RAddPtr(reinterpret_cast<unsigned char const*>(bytes.data()), int32_t(bytes.size()), type, id,
                           pname) == mgNoErr);
        // Attributes of a writable file change, and a pending write survives them.
        Resource* r = nullptr;
        Check(mem->RGet(type, id, &r) == mgNoErr && r->RChanged() == mgNoErr);
        Check(r->RSetAttrs(rsrc::kResProtected) == mgNoErr);
        int32_t attrs = 0;
        Check(r->RGetAttrs(&attrs) == mgNoErr && attrs == (rsrc::kResProtected | rsrc::kResChanged));
    }
    // A resource whose holder lets go of its handle leaves the handle to the caller; removed,
    // it leaves the file as it was. A protected one is not removed.
    constexpr uint32_t kExtraType = 0x7A7A7A7A;  // 'zzzz'
    if (!contents.count({kExtraType, 1})) {
        unsigned char const extra[4] = {1, 2, 3, 4};
        Check(mem->RAddPtr(extra, 4, kExtraType, 1, nullptr) == mgNoErr);
        Resource* r = nullptr;
        Check(mem->RGet(kExtraType, 1, &r) == mgNoErr);
        UHandle h = r->GetSharedDSHandle();
        Check(h && r->DetachHandle() == mgNoErr && r->GetSize() == 0 && r->GetSharedDSHandle() == nullptr);
        DSDisposeHandle(h);
        Check(r->RSetAttrs(rsrc::kResProtected) == mgNoErr && mem->RRemove(r) == rNotFound);
        Check(r->RSetAttrs(0) == mgNoErr && mem->RRemove(r) == mgNoErr);
        int32_t exists = 1;
        Check(mem->RExists(kExtraType, 1, &exists) == rNotFound && exists == 0);
    }
    UHandle image = nullptr;
    Check(mem->RGetMemFileHandle(&image) == mgNoErr);
    delete mem;
    ResFile* reopened = nullptr;
    Check(ResFileFactory::ROpenMemFile(image, &reopened, nullptr, nullptr) == mgNoErr);
    Check(Walk(reopened) == contents);
    delete reopened;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    InitResourceManager();
    if (size > 1 << 20)
        return 0;
    UHandle image = nullptr;
    if (DSNewHandleFromPtr(data, &image, uint32_t(size)) != mgNoErr)
        return 0;
    ResFile* f = nullptr;
    if (ResFileFactory::ROpenMemFile(image, &f, nullptr, nullptr) != mgNoErr) {
        DSDisposeHandle(image);
        return 0;
    }
    const Contents contents = Walk(f);
    UHandle copy = nullptr;
    // Every resource that loaded is in the copy; one that did not makes the image refuse.
    const MgErr imaged = f->RGetMemFileHandle(&copy);
    Check(imaged == mgNoErr || imaged == mgArgErr);
    DSDisposeHandle(copy);
    Check(f->RCloseFile() == mgNoErr);
    delete f;
    RoundTrip(contents);
    return 0;
}
