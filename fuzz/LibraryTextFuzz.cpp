// Library file texts over arbitrary bytes: trailer window, digits, digest,
// the XML reader, the password rule and the qualified name. A read gives a
// document and a root exactly when it succeeds, and reads the same twice.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DataFuzzSupport.h"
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

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, std::size_t size) {
    static int const started = StartDataTarget();
    if (started)
        return 0;
    // A copy of exactly the input's size, so that any overrun is caught.
    std::vector<unsigned char> const text(data, data + size);
    Read first, second;
    MgErr const err = first.Run(text);
    Check((err == mgNoErr) == (first.doc && first.root));
    Check(second.Run(text) == err);
    if (err == mgNoErr)
        Check(first.digest == second.digest);
    return 0;
}
