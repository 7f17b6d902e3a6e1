// The line protocols of the service locator and the network-interface
// service, and target names. Input: a mode byte, then CR LF separated
// lines. Mode 0: locator reply lines (a port only from digits, at most
// 65535); 1: a directory-list body; 2: network-interface LIST lines (names
// cut to 255 bytes); 3: the first line as a target name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "server/net/NetInterfaceClient.h"
#include "server/net/ServiceLocator.h"
#include "server/net/TargetServiceAddress.h"

namespace {

// Splits at each CR LF and keeps empty lines between two of them. Text after the last CR LF is a
// line of its own, but a closing CR LF adds none: "a\r\n\r\nb" gives "a", "" and "b", while
// "a\r\n" gives just "a".
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        std::size_t const end = text.find("\r\n");
        out.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    }
    return out;
}

// Each line is lower-cased in the loop's own copy before it is parsed, so the caller's lines stay
// as they were.
void PortLines(std::vector<std::string> const& lines) {
    for (std::string line : lines) {
        for (char& c : line)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        uint16_t port = 0;
        if (SvcLocParsePortLine(line, &port)) {
            std::size_t const eq = line.find('=');
            // Reads the number again at full width, so a port that wrapped at 16 bits shows:
            // "=65616" taken as 80 fails here. An accepted line needs a number after its first
            // '=', or stoul throws.
            Check(eq != std::string::npos && std::stoul(line.substr(eq + 1)) == port);
        }
    }
}

void DirectoryList(std::vector<std::string> const& lines) {
    SvcLocUtilDirectoryList list;
    MgErr const err = list.Parse(lines);
    Check(err == mgNoErr || err == bogusError);
    unsigned char name[256];
    // Both loops go one past the last index, so the getters also meet an index out of range, even
    // on an empty list. They run after a failed Parse too, which must leave counts that can be
    // used.
    for (int32_t i = 0; i <= list.CountDirs(); ++i)
        list.GetNthDir(i, name);
    for (int32_t i = 0; i <= list.CountFiles(); ++i)
        list.GetNthFile(i, name);
    Check(static_cast<std::size_t>(list.CountDirs() + list.CountFiles()) <= lines.size());
}

void DeviceLines(std::vector<std::string> const& lines) {
    RTPluginDeviceList list;
    // Even a malformed or empty line must be accepted and counted, as the count is then compared
    // with the number of lines.
    for (std::string const& line : lines)
        Check(list.AddLine(line) == mgNoErr);
    Check(list.Count() == static_cast<int32_t>(lines.size()));
    unsigned char name[256];
    uint32_t value = 0;
    for (int32_t i = 0; i <= list.Count(); ++i) {
        list.GetEntry(i, name, &value);
        // The index one past the end must yield an empty name and zero. As value keeps the
        // previous entry's number between rounds, GetEntry has to clear it itself.
        Check(i < list.Count() || (name[0] == 0 && value == 0));
    }
}

void TargetName(std::vector<std::string> const& lines) {
    std::string const text = lines.empty() ? std::string() : lines[0].substr(0, 255);
    // A length byte, then the text: the cut to 255 bytes makes the length fit its byte and the
    // whole fit the 256-byte buffer.
    unsigned char name[256] = {static_cast<unsigned char>(text.size())};
    std::copy(text.begin(), text.end(), name + 1);
    unsigned char machine[256];
    unsigned char target[256];
    bool const named = SplitTargetName(name, machine, target);
    // Holds whether or not the split succeeds, so SplitTargetName must set both length bytes even
    // when it returns false.
    Check(machine[0] + target[0] <= name[0]);
    Check(!named || target[0] > 0);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    if (size == 0)
        return 0;
    std::vector<std::string> const lines = Lines(std::string_view(reinterpret_cast<char const*>(data + 1), size - 1));
    switch (data[0] % 4) {
    case 0:
        PortLines(lines);
        break;
    case 1:
        DirectoryList(lines);
        break;
    case 2:
        DeviceLines(lines);
        break;
    default:
        TargetName(lines);
        break;
    }
    return 0;
}
