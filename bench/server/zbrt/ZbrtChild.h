// A zbrt child process over a temporary host root laid out as scripts/run.sh
// lays out its default root from the generated fixtures (the VIs in
// "/c/vis", the built application, a page in the default web root, the VI
// server and the web server switched on), configured to launch no VI, its
// servers on loopback ports the system chooses (--port-base 0). Killed and
// its root removed when destroyed; killed as well when the thread that
// started it ends first.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

class ZbrtChild {
public:
    ZbrtChild();
    ~ZbrtChild();
    ZbrtChild(ZbrtChild const&) = delete;
    ZbrtChild& operator=(ZbrtChild const&) = delete;

    // Empty once the three servers named their ports, else why not.
    std::string const& Failure() const { return m_failure; }
    // The temporary folder, the host root; room beside the volume "c".
    std::filesystem::path const& Root() const { return m_root; }
    // The host file of an engine path ("/c/...").
    std::filesystem::path Host(char const* enginePath) const { return m_root / (enginePath + 1); }
    // What the child wrote on its console.
    std::string Console() const;

    uint16_t viPort = 0;
    uint16_t webPort = 0;
    uint16_t hostPort = 0;

private:
    void LayOut();
    void Start();

    std::filesystem::path m_root;
    pid_t m_pid = -1;
    std::string m_failure;
};
