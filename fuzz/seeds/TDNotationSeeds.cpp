// Seeds of the type notation: the type data file whole, each of its
// entries in a section of its own and some of its one-line types alone, a few forms
// its entries do not use, and texts the reader refuses.
#include <string>
#include <string_view>

#include "SeedCorpus.h"
#include "typedesc/builtin/TDTableDataText.h"

void WriteTDNotationSeeds(SeedCorpus& corpus) {
    std::string_view const text = TDTableDataText();
    corpus.Add("TDNotationFuzz", "file", BytesOf(std::string(text)));
    std::string entry;
    int n = 0;
    // Turns the collected lines into one seed. The section line is put back in front because the
    // loop drops it, and the notation needs one before an entry. An empty entry uses up no number,
    // so the first call does nothing.
    auto const flush = [&] {
        if (!entry.empty())
            corpus.Add("TDNotationFuzz", "entry" + std::to_string(n++), BytesOf("section S\n" + entry));
        entry.clear();
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline ends at the end of the text; pos then lands one past it
        // and the loop stops.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view const line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line.substr(0, 2) == "//" || line.substr(0, 7) == "section")
            continue;
        // A line that does not start with a space opens a new entry; indented ones continue the
        // current entry. The flush has to come first, so that n is already the new entry's number:
        // "type16" is then the type of "entry16".
        if (line[0] != ' ') {
            flush();
            // Skips the colon and the space, so "0: Int32" gives "Int32".
            size_t const colon = line.find(": ");
            // One in sixteen: the types repeat their few forms.
            if (colon != std::string_view::npos && n % 16 == 0)
                corpus.Add("TDNotationFuzz", "type" + std::to_string(n), BytesOf(std::string(line.substr(colon + 2))));
        }
        entry.append(line).append("\n");
    }
    // No further entry follows the last one to flush it.
    flush();
    char const* const forms[] = {
        "section S\n0: Int32\n1: Cluster {#0 \"copy\", typedef [\"a.ctl\"] of #0}\n",
        "section S\n0: SubArray(1) of Waveform of Float64\n1: OldWaveform of Float64\n2: Block(4) \"b\"\n",
        "section S\n0: Tag 5 class \"C\"\n1: Tag 5 class null\n2: String(12) \"s\"\n",
        "section S\n0: Refnum 17 \"Notifier Refnum\" {String}\n1: Refnum 21 kind \"DIDOZ\" class \"Task\"\n",
        "section S\n0: Refnum 24 assembly corelib class \"System.Object\"\n1: Refnum 8 class 70 {UInt16 enum {\"\"}}\n",
        "section S\n0: Timestamp \"t0\"\n1: Variant\n2: DigitalTable\n3: Dynamic\n4: CStr\n5: PStr\n",
    };
    // n runs on from the entries, so these numbers shift when the data file gains or loses an
    // entry.
    for (char const* form : forms)
        corpus.Add("TDNotationFuzz", "form" + std::to_string(n++), BytesOf(form));
    char const* const refused[] = {
        "0: Int32\n",
        "section S\n0 Int32\n",
        "section S extra\n0: Int32\n",
        "section S\n0: Int32 extra\n",
        "section S\n0: Bogus\n",
        "section S\n0: Cluster {Int32\n",
        "section S\n0: String(12) \"s\n",
        "section S\n0: Refnum 17 \"n\" {\n",
        "section S\n0: Int32 ~\n",
        "Int32\nInt32\n",
        "",
    };
    for (char const* text : refused)
        corpus.Add("TDNotationFuzz", "refused" + std::to_string(n++), BytesOf(text));
}
