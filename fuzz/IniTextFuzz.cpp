// Arbitrary bytes as INI text, as the alias file and the configuration
// files are read. The text written back reads as the same sections with the
// same entries, and writes back as itself from then on; every entry found
// is found by its key, and a value put under a valid name is found again,
// and gone once its section is removed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "platform/PlatformIniFile.h"

namespace {

// Sections whose entries are compared, so that one input stays quick.
constexpr std::size_t kMostSections = 16;

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, std::size_t size) {
    std::string const text(reinterpret_cast<char const*>(data), size);
    PlatformIniFile file;
    file.ReadText(text);
    PlatformIniFile again;
    again.ReadText(file.Text());
    std::vector<std::string> const names = file.SectionNames();
    Check(again.SectionNames() == names);
    PlatformIniFile third;
    third.ReadText(again.Text());
    Check(third.Text() == again.Text());
    for (std::size_t i = 0; i < std::min(names.size(), kMostSections); ++i) {
        auto const entries = file.Entries(names[i]);
        Check(again.Entries(names[i]) == entries);
        for (auto const& [key, value] : entries) {
            std::string found;
            Check(file.Find(names[i], key, &found));
        }
    }
    std::string const head = text.substr(0, std::min<std::size_t>(size, 8));
    std::string_view const name = PlatformIniFile::Trim(head);
    if (PlatformIniFile::IsValidSection(name) && PlatformIniFile::IsValidKey(name)) {
        file.Set(name, name, "v");
        std::string found;
        Check(file.Find(name, name, &found) && found == "v");
        Check(file.RemoveSection(name) && !file.Find(name, name, &found));
    }
    return 0;
}
