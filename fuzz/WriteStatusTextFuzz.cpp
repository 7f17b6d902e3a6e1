// Reads the write ids of arbitrary status messages with each prefix (the
// first byte picks it). A found id must be the digits after the first
// occurrence of the prefix, ending the text or followed by a blank.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "execsupp/sharewire/WriteStatusText.h"

namespace {

// The library's messages are short; longer inputs are cut.
constexpr std::size_t kMaxInput = 4096;

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    char const* const prefixes[] = {kSWWriteAck, kSWWriteBegin, kSWWriteEnd};
    char const* const prefix = prefixes[data[0] % 3];
    std::string_view const text(reinterpret_cast<char const*>(data + 1), std::min(size - 1, kMaxInput));
    uint32_t id = 0xDEADBEEFu;
    WriteStatusParse const parse = ParseWriteStatusId(text.data(), text.size(), prefix, &id);
    std::size_t const at = text.find(prefix);
    Check((parse == WriteStatusParse::kNoPrefix) == (at == std::string_view::npos));
    if (parse != WriteStatusParse::kFound) {
        Check(id == 0xDEADBEEFu);
        return 0;
    }
    std::size_t const start = at + std::string_view(prefix).size();
    std::size_t end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    Check(end > start && end - start <= 10);
    Check(end == text.size() || text[end] == ' ' || text[end] == '\t' || text[end] == '\r' || text[end] == '\n');
    Check(std::to_string(id).size() <= end - start);
    Check(std::stoull(std::string(text.substr(start, end - start))) == id);
    return 0;
}
