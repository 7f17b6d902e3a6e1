// Seeds of the XML reader for the kinds only it takes (past the XML
// targets' shared set): the writer's text of each type's default datum,
// whole, cut short and behind a comment with the resize option; that text
// edited into values and forms other writers leave (path texts, enum values
// past the items, refnums without their kind, an old waveform); and faults
// the reader refuses (a wrong choice or refnum type).
#include <cstdint>
#include <string>
#include <string_view>

#include "SeedCorpus.h"
#include "XmlReaderFuzzTypes.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/xml/XmlEntryPoints.h"

namespace {

constexpr char kTarget[] = "XmlDataReaderFuzz";

// The selector of the type of that notation.
uint8_t SelectorOf(std::string_view notation) {
    for (std::size_t i = 0; i < std::size(xmlfuzz::kReaderNotations); ++i)
        if (xmlfuzz::kReaderNotations[i] == notation)
            return static_cast<uint8_t>(xmlfuzz::Types().size() + i);
    return 0;
}

// The writer's text of the type's default datum; empty when there is none.
std::string DefaultText(TDR const& td) {
    std::string text;
    DefaultDataBuffer datum(td, 0);
    if (!datum.GetData())
        return text;
    if (XmlTextOf(td, datum.GetData(), &text) != mgNoErr)
        text.clear();
    datum.Release(1);
    return text;
}

// The text with its first `from` (or, for every, each) replaced; empty when
// it holds none.
std::string Edited(std::string text, std::string_view from, std::string_view to, bool every = false) {
    std::size_t at = text.find(from);
    if (at == std::string::npos)
        return {};
    do {
        text.replace(at, from.size(), to);
        at = every ? text.find(from, at + to.size()) : std::string::npos;
    } while (at != std::string::npos);
    return text;
}

// The text with the range from the first `from` through the next `through`
// replaced; empty when it holds none.
std::string EditedRange(std::string text, std::string_view from, std::string_view through, std::string_view to) {
    std::size_t const at = text.find(from);
    std::size_t const end = at == std::string::npos ? at : text.find(through, at);
    if (end == std::string::npos)
        return {};
    return text.replace(at, end + through.size() - at, to);
}

// The text with its element renamed, start and end tag.
std::string Retagged(std::string const& text) {
    std::size_t const end = text.find('>');
    if (text.empty() || text[0] != '<' || end == std::string::npos)
        return {};
    std::string const tag = text.substr(1, end - 1);
    std::string const other = tag == "I8" ? "DBL" : "I8";
    std::size_t const close = text.rfind("</" + tag + ">");
    if (close == std::string::npos)
        return {};
    return "<" + other + ">" + text.substr(end + 1, close - end - 1) + "</" + other + ">\n";
}

// Faults of every type's text: what the reader meets where it expects a
// value, a count, a dimension size, an end or a comment's end.
void WriteFaults(SeedCorpus& corpus, uint8_t selector, std::string const& text) {
    struct Fault {
        char const* name;
        std::string text;
    } const faults[] = {
        {"retagged", Retagged(text)},
        {"val-not-a-number", Edited(text, "<Val>", "<Val>x")},
        {"val-missing", Edited(text, "<Val>", "<Vax>")},
        {"val-self-closing", EditedRange(text, "<Val>", "</Val>", "<Val/>")},
        {"name-self-closing", Edited(text, "<Name></Name>", "<Name/>")},
        {"end-missing", text.substr(0, text.rfind("</"))},
        {"count-not-digits", Edited(text, "<NumElts>", "<NumElts>x")},
        {"count-wrong", Edited(text, "<NumElts>", "<NumElts>9")},
        {"dim-not-digits", Edited(text, "<Dimsize>", "<Dimsize>x")},
        {"dim-huge", Edited(text, "<Dimsize>", "<Dimsize>99999999999")},
        {"dim-past-text", Edited(text, "<Dimsize>0", "<Dimsize>1000000")},
        {"dim-missing", Edited(text, "<Dimsize>", "<Dimsizx>")},
        {"comment-unclosed", "<!-- " + text},
        {"comments-short", "<!---->\n<!--->" + text},
    };
    for (Fault const& f : faults)
        if (!f.text.empty())
            corpus.Add(kTarget, "fault-" + std::to_string(selector) + "-" + f.name, {selector}, BytesOf(f.text));
}

}  // namespace

void WriteXmlReaderSeeds(SeedCorpus& corpus) {
    InstallDataTDServices();
    InitMDTClasses();
    for (std::size_t i = 0; i < xmlfuzz::ReaderTypeCount(); ++i) {
        auto const selector = static_cast<uint8_t>(i);
        std::string const text = DefaultText(XmlReaderFuzzType(selector));
        if (!text.empty())
            WriteFaults(corpus, selector, text);
    }
    for (std::size_t i = xmlfuzz::Types().size(); i < xmlfuzz::ReaderTypeCount(); ++i) {
        auto const selector = static_cast<uint8_t>(i);
        std::string const text = DefaultText(XmlReaderFuzzType(selector));
        if (text.empty())
            continue;
        std::string const name = "kind-" + std::to_string(i);
        corpus.Add(kTarget, name, {selector}, BytesOf(text));
        corpus.Add(kTarget, name + "-resize", {static_cast<uint8_t>(selector | 0x80)}, BytesOf("<!-- seed -->" + text));
        corpus.Add(kTarget, name + "-cut", {selector}, BytesOf(text.substr(0, text.size() / 2)));
    }
    struct Edit {
        char const* name;
        std::string_view notation;
        std::string_view from;
        std::string_view to;
        bool every = false;
    } const edits[] = {
        {"path-absolute", "Path", "<Val></Val>", "<Val>/c/ql-rt/x.vi</Val>"},
        {"path-relative", "Path", "<Val></Val>", "<Val>../x/y.vi</Val>"},
        {"path-not-a-path", "Path", "<Val></Val>", "<Val>&lt;Not A Path&gt;</Val>"},
        {"path-no-val", "Path", "<Val></Val>", "<Other></Other>"},
        {"enum-last", "UInt8 enum {\"a\", \"b\"}", "<Val>0</Val>", "<Val>1</Val>"},
        {"enum-past-items", "UInt8 enum {\"a\", \"b\"}", "<Val>0</Val>", "<Val>9</Val>"},
        {"enum-negative", "UInt8 enum {\"a\", \"b\"}", "<Val>0</Val>", "<Val>-2</Val>"},
        {"enum-wrong-choice", "UInt8 enum {\"a\", \"b\"}", "<Choice>b</Choice>", "<Choice>c</Choice>"},
        {"enum-not-a-number", "UInt8 enum {\"a\", \"b\"}", "<Val>0</Val>", "<Val>x</Val>"},
        {"enum32-past-items", "UInt32 enum {\"x<y\", \"a&b\", \"z\"}", "<Val>0</Val>", "<Val>70000</Val>"},
        {"enum-wrong-tag", "UInt32 enum {\"x<y\", \"a&b\", \"z\"}", "EL>", "EB>"},
        {"vi-refnum-as-control", "Refnum 8 class 2", "<RefType>VI</RefType>", "<RefType>Control</RefType>"},
        {"vi-refnum-no-type", "Refnum 8 class 2", "<RefType>VI</RefType>", ""},
        {"app-refnum-value", "Refnum 8 class 1", "0x00000000", "0x0000BEEF"},
        {"object-refnum-no-kind", "Refnum 8 class 3", "<RefKind>", "<NoKind>"},
        {"user-refnum-wrong-kind", "Refnum 20 kind \"\" class \"Generic Thing\"", "<RefKind>", "<RefKind>X"},
        {"auto-refnum-skipped", "Refnum 7 interface null", "<Val>", "<Junk>1</Junk>\n<Val>"},
        {"net-refnum-value", "Refnum 24 assembly corelib class \"System.Object\"", "0x00000000", "0x7FFFFFFF"},
        {"refnum-value-no-prefix", "Refnum 5", "0x00000000", "00000000"},
        {"timestamp-bad-number", "Timestamp", "<Val>", "<Val>x"},
        {"user-refnum-other-type", "Refnum 20 kind \"\" class \"Generic Thing\"", "<RefType></RefType>",
         "<RefType>Other</RefType>"},
        {"tag-refnum-other-type", "Refnum 21 kind \"DIDOZ\" class \"Channel\"", "DIDOZ</RefType>",
         "Other</RefType>"},
        {"block-as-integer", "Block(8)", "Default>", "I32>", true},
        {"function-as-integer", "Function {}", "Default>", "I32>", true},
    };
    for (Edit const& e : edits) {
        uint8_t const selector = SelectorOf(e.notation);
        std::string const text = Edited(DefaultText(XmlReaderFuzzType(selector)), e.from, e.to, e.every);
        if (!text.empty())
            corpus.Add(kTarget, e.name, {selector}, BytesOf(text));
    }
    // Values of the shared set: a string with entities, a 16-bit enum past
    // its items, nested and unclosed variants, a name holding the end.
    struct SharedEdit {
        char const* name;
        uint8_t selector;
        std::string_view from;
        std::string to;
    } const shared[] = {
        {"string-entities", 3, "<Val></Val>", "<Val>a &amp; b &lt;c&gt; &#65; &quot;</Val>"},
        {"string-long", 3, "<Val></Val>", "<Val>" + std::string(5000, 's') + "</Val>"},
        {"enum16-past-items", 7, "<Val>0</Val>", "<Val>5</Val>"},
        {"variant-nested", 10, "</ZbVariant>", "<ZbVariant>\n<Name>in</Name>\n</ZbVariant>\n</ZbVariant>"},
        {"variant-unclosed", 10, "</ZbVariant>", "<ZbVariant>\n</ZbVariant>"},
        {"name-holds-end", 0, "<Name></Name>", "<Name></I32></Name>"},
    };
    for (SharedEdit const& e : shared) {
        std::string const text = Edited(DefaultText(XmlReaderFuzzType(e.selector)), e.from, e.to);
        if (!text.empty() && !e.from.empty())
            corpus.Add(kTarget, e.name, {e.selector}, BytesOf(text));
    }
    uint8_t const path = SelectorOf("Path");
    corpus.Add(kTarget, "path-part-too-long", {path},
               BytesOf(Edited(DefaultText(XmlReaderFuzzType(path)), "<Val></Val>",
                              "<Val>/" + std::string(300, 'x') + "</Val>")));
    corpus.Add(kTarget, "start-unended", {0}, BytesOf("<I32"));
    // An old waveform read as the current one: the old layout's text under
    // the old element name.
    std::string const old = DefaultText(XmlReaderFuzzType(SelectorOf("OldWaveform of Float64")));
    std::string const wdt = Edited(Edited(old, "<OldWaveform>", "<WDT>"), "</OldWaveform>", "</WDT>");
    uint8_t const wave = SelectorOf("Waveform of Float64");
    struct Old {
        char const* name;
        std::string text;
    } const olds[] = {
        {"old-waveform", wdt},
        {"old-waveform-no-hi-res", Edited(wdt, "hi res t0", "hi res")},
        {"old-waveform-t0-text", Edited(wdt, "<Val>", "<Val>x")},
        {"old-waveform-no-count", Edited(wdt, "<NumElts>6", "<NumElts>7")},
        {"old-waveform-val-missing", Edited(wdt, "<Val>", "<Vax>")},
    };
    for (Old const& o : olds)
        if (!o.text.empty())
            corpus.Add(kTarget, o.name, {wave}, BytesOf(o.text));
}
