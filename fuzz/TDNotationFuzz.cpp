// Reads arbitrary text as the type data file and builds every entry it
// reads, as the table's builders do: the reader and the builder report bad
// text and never crash; an entry built is null or checked in; a type read
// alone from one line is read the same way as an entry of a section. In a
// text read whole, each section, and one it does not hold, reads alone.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "typedesc/builtin/TDNotationBuilder.h"
#include "typedesc/builtin/TDNotationReader.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static int const s_started = StartTypeDescTarget();
    if (s_started != 0)
        return 0;
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    std::vector<TDNotationSection> sections;
    TDNotationError error;
    if (!ReadTDNotationSections(text, &sections, &error)) {
        Check(error.line >= 1 && !error.message.empty());
    } else {
        TDNotationSection alone;
        for (TDNotationSection const& section : sections)
            Check(ReadTDNotationSection(text, section.name, &alone, &error));
        Check(ReadTDNotationSection(text, "no such section", &alone, &error) && alone.entries.empty());
        std::map<int32_t, TDR> entries;
        TDNotationBuilder builder([&entries](int32_t k, TDR* entry) {
            auto const it = entries.find(k);
            if (it == entries.end())
                return false;
            *entry = it->second;
            return true;
        });
        for (TDNotationSection const& section : sections) {
            for (TDNotationEntry const& entry : section.entries) {
                TDR built;
                if (!builder.Build(entry.type, &built, &error)) {
                    Check(error.line >= entry.line && !error.message.empty());
                    continue;
                }
                Check(built.IsEmpty() || built.GetTDImpPtr()->IsCheckedIn());
                entries[entry.number] = built;
            }
        }
    }
    TDNotationNode alone;
    if (text.find_first_of("\r\n") == std::string_view::npos && ReadTDNotationType(text, &alone, &error)) {
        std::string wrapped = "section S\n0: ";
        wrapped.append(text);
        Check(ReadTDNotationSections(wrapped, &sections, &error) && sections.size() == 1 &&
              sections[0].entries.size() == 1 && sections[0].entries[0].type.kind == alone.kind);
    }
    return 0;
}
