// Programs a server benchmark starts beside the engine: finding them,
// running them with their output into a file, and nginx serving a folder
// on a loopback port, each connection closed after its reply.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The file's text; empty when it cannot be read.
std::string ReadText(std::filesystem::path const& p);

// The program's path on the PATH (or in /usr/sbin, /usr/bin), else empty.
std::string FindProgram(char const* name);

// Runs the program (args[0] its path) with its output into the file; with
// env given, that environment instead of this process's. A pid, -1 when
// the fork failed. With dieWithParent the child is killed when this thread
// ends without stopping it (Linux).
pid_t SpawnProgram(std::vector<std::string> args, std::filesystem::path const& out,
                   std::vector<std::string> const* env = nullptr, bool dieWithParent = false);

// A loopback port nothing listened on when asked; 0 when none was found.
uint16_t FreeLoopbackPort();
// Whether a connection to the loopback port is accepted.
bool LoopbackAccepting(uint16_t port);

// nginx serving root on a free loopback port from its own folder, with
// keepalive_timeout 0; stopped with SIGTERM and awaited when destroyed.
class NginxServer {
public:
    NginxServer(std::filesystem::path const& dir, std::filesystem::path const& root);
    ~NginxServer();
    NginxServer(NginxServer const&) = delete;
    NginxServer& operator=(NginxServer const&) = delete;

    // Empty once nginx accepts connections, else why not.
    std::string const& Failure() const { return m_failure; }
    uint16_t Port() const { return m_port; }
    // What nginx wrote on its console.
    std::string Console() const;

private:
    std::filesystem::path m_dir;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
    std::string m_failure;
};
