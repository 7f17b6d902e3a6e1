// Library file texts over arbitrary bytes: trailer window, digits, digest,
// the XML reader, the password rule and the qualified name. A read gives a
// document and a root exactly when it succeeds, and reads the same twice.
// Every property of the items read (the root and the items under it, a
// bounded number) is read into a variant by its type, and is found. The
// text, written to a file, reads back whole through the library's file
// reading, or (with the first byte odd) is refused under a size limit one
// byte short of it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "DataFuzzSupport.h"
#include "FuzzSandbox.h"
#include "manager/files/FileManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "data/variant/ZbVariant.h"
#include "platform/VRQOsDep.h"
#include "project/document/ProjectInterfaces.h"
#include "project/document/ProjectStringHell.h"
#include "project/library/ProjectItem.h"
#include "project/library/LibraryFile.h"
#include "vi/LinkIdentity.h"

namespace {

struct Read {
    ~Read() {
        if (root)
            root->Release();
        if (doc)
            doc->Release();
    }
    MgErr Run(std::vector<unsigned char> const& text) {
        static unsigned char const kName[] = "\x07lib.zbl";
        LinkIdentity id(kName, nullptr, nullptr, 2);
        return ParseLibraryText(id, text.data(), text.size(), &doc, &root, &digest);
    }
    IzbProjectData* doc = nullptr;
    IzbProjectDataItem* root = nullptr;
    MD5Digest digest;
};

constexpr int kMostItems = 64;

void ReadProperties(IzbProjectDataItem* item) {
    IzbProjectPropertyBag* bag = nullptr;
    if (GetPropBagHelper(item, &bag) != mgNoErr)
        return;
    IzbEnumPropertyTag* names = nullptr;
    if (bag->EnumProperties(&names) == S_OK && names) {
        char16_t* name = nullptr;
        uint32_t fetched = 0;
        while (names->Next(1, &name, &fetched) == S_OK && fetched == 1 && name) {
            CProjectStringHell key(name);
            ql::vrq::osdep::SystemFreeString(name);
            name = nullptr;
            ZbVariant* value = nullptr;
            int found = 0;
            int present = 0;
            MgErr const err = GetPropertyBagItem(nullptr, bag, key, &value, &found, &present);
            Check(found == 1 && present == 1);
            Check(err == mgNoErr || !value);
            ZbVariantDestroy(value);
        }
        names->Release();
    }
    bag->Release();
}

// The item's properties and those of the items under it, while fewer than
// kMostItems have been read.
void ReadItems(IzbProjectDataItem* item, int* left) {
    if (--*left < 0)
        return;
    ReadProperties(item);
    IzbProjectDataItemList* children = nullptr;
    if (item->GetChildren(&children) != S_OK || !children)
        return;
    int32_t count = 0;
    children->GetSize(&count);
    for (int32_t i = 0; i < count && *left > 0; ++i) {
        IzbProjectDataItem* child = nullptr;
        if (children->GetNode(i, &child) == S_OK && child) {
            ReadItems(child, left);
            child->Release();
        }
    }
    children->Release();
}

Path_t** gFile = nullptr;
std::string const* gRoot = nullptr;

int Start() {
    if (int const failed = StartDataTarget())
        return failed;
    gRoot = &MakeFuzzSandbox("zb-libtext-fuzz", {"c"});
    static char const kFile[] = "/c/lib.zbl";
    return FTextToPath(kFile, sizeof kFile - 1, &gFile) == mgNoErr ? 0 : 1;
}

void ReadBackFromFile(std::vector<unsigned char> const& text) {
    {
        std::ofstream out(std::filesystem::path(*gRoot) / "c/lib.zbl", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(text.data()), static_cast<std::streamsize>(text.size()));
    }
    bool const limited = !text.empty() && (text[0] & 1);
    SetLibraryFileSizeLimit(limited ? text.size() - 1 : kDefaultLibraryFileSizeLimit);
    File fd = nullptr;
    Check(FMOpen(&fd, gFile, 1, 2) == mgNoErr);
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    MgErr const err = ReadEntireFile(fd, &bytes, &size);
    FMClose(fd);
    if (limited) {
        Check(err == kLibraryShortReadErr && !bytes);
    } else {
        Check(err == mgNoErr && size == text.size() && (size == 0 || std::memcmp(bytes, text.data(), size) == 0));
        DSDisposePtr(bytes);
    }
    SetLibraryFileSizeLimit(kDefaultLibraryFileSizeLimit);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, std::size_t size) {
    static int const started = Start();
    if (started)
        return 0;
    // A copy of exactly the input's size, so that any overrun is caught.
    std::vector<unsigned char> const text(data, data + size);
    Read first, second;
    MgErr const err = first.Run(text);
    Check((err == mgNoErr) == (first.doc && first.root));
    Check(second.Run(text) == err);
    if (err == mgNoErr) {
        Check(first.digest == second.digest);
        int left = kMostItems;
        ReadItems(first.root, &left);
    }
    ReadBackFromFile(text);
    return 0;
}
