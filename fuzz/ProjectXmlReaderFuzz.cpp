// The project XML reader over arbitrary bytes: a document read is written
// to memory, read again and written again; both reads succeed and the two
// texts are the same, so the writer never produces what its reader refuses
// or reads differently. The same bytes as a document's file load exactly when
// they load from memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSandbox.h"
#include "FuzzSupport.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectXmlWriter.h"

namespace {

struct Document {
    Document() : doc(new CProjectData) { doc->AddRef(); }
    ~Document() { doc->Release(); }
    Document(Document const&) = delete;
    Document& operator=(Document const&) = delete;
    CProjectData* doc;
};

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, std::size_t size) {
    EnsureZoneAndQuietReports();
    static std::string const& root = MakeFuzzSandbox("zb-projxmlfuzz", {"c/proj"});
    // A copy of exactly the input's size, so that any overrun is caught.
    std::vector<char> text(data, data + size);
    Document first;
    // An empty vector may hold no block: the empty text is then "".
    HRESULT const loaded = first.doc->LoadFromBuffer(size ? text.data() : "", text.size(), 0);
    {
        std::ofstream out(std::filesystem::path(root) / "c/proj/p.zbproj", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    Document fromFile;
    Check(fromFile.doc->LoadFromURL(u"/c/proj/p.zbproj", 0) == loaded);
    if (loaded != S_OK)
        return 0;
    ProjectStringSink written;
    Check(WriteProjectDocument(*first.doc, written) == S_OK);
    Document second;
    Check(second.doc->LoadFromBuffer(written.text().data(), written.text().size(), 0) == S_OK);
    ProjectStringSink again;
    Check(WriteProjectDocument(*second.doc, again) == S_OK);
    Check(again.text() == written.text());
    return 0;
}
