// Project documents of 10,000 items: parsing their text into a document and
// writing the document back, each beside expat parsing the same text into
// nothing ("ratio" is the document layer's time over expat's).
#include <benchmark/benchmark.h>

#include <expat.h>

#include <string>

#include "BenchSupport.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectXmlWriter.h"

namespace {

// Must stay a multiple of 100: the text is built as kItems / 100 folders, each counting as one
// item beside its 99 VIs, so 100 * (1 + 99) = 10,000.
constexpr int kItems = 10000;

// Folders of 100 VIs, each with a string, an integer and a Boolean.
std::string const& DocumentText() {
    // Built once and shared by both benchmarks. The write benchmark compares its output with this
    // text byte for byte, so indentation, quote style, attribute order and line ends must match
    // what the writer produces.
    static std::string const text = [] {
        std::string t = "<?xml version='1.0'?>\n<Project Type=\"Project\" ZBVersion=\"8208002\">\n";
        for (int f = 0; f < kItems / 100; ++f) {
            t += "   <Item Name=\"folder " + std::to_string(f) + "\" Type=\"Folder\">\n";
            for (int i = 0; i < 99; ++i) {
                t += "      <Item Name=\"vi " + std::to_string(i) + ".vi\" Type=\"VI\">\n";
                // The value differs for every VI: folder 2, VI 5 gives 205.
                t += "         <Property Name=\"count\" Type=\"Int\">" + std::to_string(f * 100 + i) + "</Property>\n";
                // The escaped brackets make the parser decode entities and the writer encode them
                // again.
                t += "         <Property Name=\"note\" Type=\"Str\">a &lt;note&gt;</Property>\n";
                t += "         <Property Name=\"on\" Type=\"Bool\">true</Property>\n";
                t += "      </Item>\n";
            }
            t += "   </Item>\n";
        }
        return t + "</Project>\n";
    }();
    return text;
}

bool ExpatParse(std::string const& text) {
    XML_Parser parser = XML_ParserCreate("utf-8");
    XML_Status const status = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1);
    benchmark::DoNotOptimize(status);
    XML_ParserFree(parser);
    return status == XML_STATUS_OK;
}

// Holds one reference to the document for its own lifetime. Copying is deleted because a copy
// would release a reference it never added.
struct Document {
    Document() : doc(new CProjectData) { doc->AddRef(); }
    ~Document() { doc->Release(); }
    Document(Document const&) = delete;
    Document& operator=(Document const&) = delete;
    HRESULT Parse(std::string const& text) { return doc->LoadFromBuffer(text.data(), text.size(), 0); }
    CProjectData* doc;
};

// The text comes back whatever the outcome, so a caller must look at result before relying on it.
std::string Written(CProjectData const& doc, HRESULT* result) {
    ProjectStringSink sink;
    *result = WriteProjectDocument(doc, sink);
    return sink.text();
}

void BM_ProjectDocumentParseVsExpat(benchmark::State& state) {
    EnsureMemoryManager();
    std::string const& text = DocumentText();
    if (!Expect(state, ExpatParse(text), "expat refused the text"))
        return;
    HRESULT result = S_OK;
    CompareInBatches(
        state, 1,
        [&] {
            // A new document each round, so creating and releasing all its items is timed along
            // with the parse.
            Document d;
            result = d.Parse(text);
            benchmark::DoNotOptimize(d.doc->Root());
        },
        [&] { ExpatParse(text); });
    if (ExpectNoErr(state, result, "LoadFromBuffer")) {
        // The timed documents are already released, so one more is parsed outside the measurement
        // to count its items: the 10,000 Item elements and the enclosing Project make 10,001.
        Document d;
        d.Parse(text);
        Expect(state, d.doc->LiveItems() == kItems + 1, "the document does not hold every item");
    }
}
BENCHMARK(BM_ProjectDocumentParseVsExpat)->Unit(benchmark::kMillisecond);

void BM_ProjectDocumentWriteVsExpat(benchmark::State& state) {
    EnsureMemoryManager();
    std::string const& text = DocumentText();
    Document d;
    // The document is parsed once before the timing starts, so the measured step only writes. The
    // expat side still parses, which makes the ratio one of writing to parsing.
    if (!ExpectNoErr(state, d.Parse(text), "LoadFromBuffer") || !Expect(state, ExpatParse(text), "expat refused"))
        return;
    HRESULT result = S_OK;
    std::string written;
    CompareInBatches(
        state, 1, [&] { Keep(written, Written(*d.doc, &result)); }, [&] { ExpatParse(text); });
    // Compares the last round's output, which also proves that parsing lost nothing the text
    // holds.
    if (ExpectNoErr(state, result, "WriteProjectDocument"))
        Expect(state, written == text, "the document was not written as the text it was read from");
}
BENCHMARK(BM_ProjectDocumentWriteVsExpat)->Unit(benchmark::kMillisecond);

}  // namespace
