// Seeds of the service-locator and network-interface lines and of target
// names: the forms the protocols send, and the edges of their numbers.
#include <algorithm>
#include <string>

#include "SeedCorpus.h"

namespace {

Bytes Of(uint8_t mode, std::string const& text) {
    Bytes out(text.size() + 1, mode);
    std::copy(text.begin(), text.end(), out.begin() + 1);
    return out;
}

}  // namespace

void WriteServerNetSeeds(SeedCorpus& corpus) {
    struct Seed {
        char const* name;
        uint8_t mode;
        char const* text;
    } const seeds[] = {
        {"lookup", 0, "HTTP/1.0 200 OK\r\nServer: Service Locator\r\n\r\nMapping=3363\r\n"},
        {"ports", 0, "port=65535\r\nport=65536\r\nPORT=0012\r\nmapping=\r\nport=1a\r\n"},
        {"list", 1, "D?Targets\r\nF?VI Server\r\n\r\nD?after\r\n"},
        {"badlist", 1, "D?a\r\nX?b\r\n"},
        {"devices", 2, "eth0 1f\r\neth1 0\r\nlo\t\tFFFFFFFFFF\r\n zz\r\n"},
        {"target", 3, "127.0.0.1::rt1::vi"},
        {"single", 3, "rt::1"},
        {"short", 3, "::"},
    };
    for (Seed const& s : seeds)
        corpus.Add("ServerLineFuzz", s.name, Of(s.mode, s.text));
}
