// zbclient: reaches a running engine's VI server or host-target listener
// from the command line.
//   zbclient vi-call HOST:PORT VIPATH NAME=VALUE... [NAME...]
// opens the VI at the engine path, calls it with the Int32 inputs given as
// NAME=VALUE (in connector order, before the outputs) and prints each Int32
// output named alone as NAME=VALUE. Without an output name the pane has
// one output, printed as "Sum".
//   zbclient host-run HOST:PORT VIFILE [N=VALUE] [--password TEXT]
// downloads the VI file as a development host, sets its control N, runs it,
// waits for the run's end and prints its indicator as "Sum=VALUE".
#include <arpa/inet.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "wire/HTPHostRun.h"
#include "wire/VICall.h"

namespace {

constexpr int kWaitMs = 20000;

char const kUsage[] =
    "Usage: zbclient vi-call HOST:PORT VIPATH [NAME=VALUE]... [NAME]...\n"
    "Calls the VI at the engine path VIPATH (e.g. /c/vis/sumcall.vi) through the\n"
    "VI server at HOST:PORT with Int32 inputs and prints its Int32 outputs.\n"
    "Usage: zbclient host-run HOST:PORT VIFILE [N=VALUE] [--password TEXT]\n"
    "Downloads the VI file VIFILE (e.g. sumcall.vi) to the host-target listener at\n"
    "HOST:PORT, confirms the target password (empty by default), sets the control\n"
    "N (10 by default), runs the VI, waits for its run to end and prints Sum.\n";

bool ParseAddress(std::string const& text, uint32_t* ip, uint16_t* port) {
    size_t const colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    in_addr a = {};
    if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &a) != 1)
        return false;
    char* end = nullptr;
    long const p = std::strtol(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || p <= 0 || p > 0xFFFF)
        return false;
    *ip = ntohl(a.s_addr);
    *port = static_cast<uint16_t>(p);
    return true;
}

// "/c/vis/x.vi" as an absolute path's components.
bool ParseVIPath(std::string const& text, wire::PathValue* path) {
    if (text.size() < 2 || text[0] != '/')
        return false;
    size_t at = 1;
    while (at <= text.size()) {
        size_t const slash = std::min(text.find('/', at), text.size());
        if (slash == at)
            return false;
        path->components.push_back(text.substr(at, slash - at));
        at = slash + 1;
    }
    return true;
}

bool ParseConnector(std::string const& text, wire::Int32Connector* c) {
    size_t const eq = text.find('=');
    c->name = text.substr(0, eq);
    if (c->name.empty())
        return false;
    c->output = eq == std::string::npos;
    if (c->output)
        return true;
    char* end = nullptr;
    long const v = std::strtol(text.c_str() + eq + 1, &end, 10);
    if (end == text.c_str() + eq + 1 || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return false;
    c->value = static_cast<int32_t>(v);
    return true;
}

int Fail(char const* what, wire::CallAnswer const& a) {
    if (a.answered)
        std::fprintf(stderr, "zbclient: %s failed with error %ld\n", what, static_cast<long>(a.error));
    else
        std::fprintf(stderr, "zbclient: %s got no answer\n", what);
    return 1;
}

int ViCall(int argc, char** argv) {
    uint32_t ip = 0;
    uint16_t port = 0;
    wire::PathValue path;
    if (argc < 2 || !ParseAddress(argv[0], &ip, &port) || !ParseVIPath(argv[1], &path)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<wire::Int32Connector> pane;
    bool outputs = false;
    for (int i = 2; i < argc; ++i) {
        wire::Int32Connector c;
        if (!ParseConnector(argv[i], &c) || (outputs && !c.output)) {
            std::fprintf(stderr, "zbclient: bad connector '%s'\n%s", argv[i], kUsage);
            return 2;
        }
        outputs = outputs || c.output;
        pane.push_back(c);
    }
    if (!outputs)
        pane.push_back({"Sum", true, 0});
    wire::VIServerClient client;
    if (!client.Connect(ip, port, kWaitMs)) {
        std::fprintf(stderr, "zbclient: cannot connect to %s\n", argv[0]);
        return 1;
    }
    std::optional<wire::Frame> const hello = wire::HandshakeForCalls(client, kWaitMs);
    if (!hello || hello->header.error != 0) {
        std::fprintf(stderr, "zbclient: the greeting was not answered\n");
        return 1;
    }
    wire::CallAnswer const open = wire::OpenForCalls(client, 1, path, pane, kWaitMs);
    if (!open.answered || open.error != 0)
        return Fail("the open", open);
    wire::CallAnswer const call = wire::CallRef(client, 2, open.ref, pane, kWaitMs);
    if (!call.answered || call.error != 0)
        return Fail("the call", call);
    size_t out = 0;
    for (wire::Int32Connector const& c : pane)
        if (c.output)
            std::printf("%s=%ld\n", c.name.c_str(), static_cast<long>(call.outputs[out++]));
    client.Release(wire::kMsgReleaseVIRef, open.ref);
    client.Bye();
    return 0;
}

bool ReadFile(char const* path, wire::Bytes* bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

bool ParseHostRunOption(int argc, char** argv, int* i, wire::HostRunRequest* request) {
    std::string const arg = argv[*i];
    if (arg == "--password" && *i + 1 < argc) {
        request->password = argv[++*i];
        return true;
    }
    wire::Int32Connector c;
    if (!ParseConnector(arg, &c) || c.output || c.name != "N")
        return false;
    request->value = c.value;
    return true;
}

int HostRun(int argc, char** argv) {
    uint32_t ip = 0;
    uint16_t port = 0;
    wire::HostRunRequest request;
    request.value = 10;
    request.timeoutMs = kWaitMs;
    if (argc < 2 || !ParseAddress(argv[0], &ip, &port)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    for (int i = 2; i < argc; ++i)
        if (!ParseHostRunOption(argc, argv, &i, &request)) {
            std::fprintf(stderr, "zbclient: bad argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    std::string const file = argv[1];
    request.name = file.substr(file.rfind('/') + 1);
    if (!ReadFile(argv[1], &request.image) || request.image.empty()) {
        std::fprintf(stderr, "zbclient: cannot read %s\n", argv[1]);
        return 1;
    }
    wire::HTPClient client;
    if (!client.Connect(ip, port, kWaitMs)) {
        std::fprintf(stderr, "zbclient: cannot connect to %s\n", argv[0]);
        return 1;
    }
    wire::HostRunResult const r = wire::HTPHostRun(client, request);
    if (!r.failedStep.empty()) {
        std::fprintf(stderr, "zbclient: the %s failed with error %ld\n", r.failedStep.c_str(),
                     static_cast<long>(r.error));
        return 1;
    }
    std::printf("Sum=%ld\n", static_cast<long>(r.output));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "vi-call") == 0)
        return ViCall(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "host-run") == 0)
        return HostRun(argc - 2, argv + 2);
    std::fputs(kUsage, argc >= 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
    return argc >= 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
}
