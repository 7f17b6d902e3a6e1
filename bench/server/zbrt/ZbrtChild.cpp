/*
 * Builds a throwaway host root on disk, starts zbrt over it and waits until the child has printed
 * the ports of its three servers. The constructor runs the steps in order: make the folder, fill
 * it, spawn. The first failure is kept as text in m_failure, and the spawn is skipped once it is
 * set. The child's console goes to a file inside the root, which is how the port numbers get back
 * here. The destructor undoes both the process and the folder.
 */
#include "ZbrtChild.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include "server/ServerPrograms.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kStartLimit = std::chrono::seconds(30);

// The page run.sh puts into the default web root.
constexpr char kIndexPage[] = "<html><body><p>Zembrol real-time engine: the default web root.</p></body></html>\n";

// The port on the line that starts with the prefix; 0 until the line is whole.
uint16_t PortAfter(std::string const& text, char const* prefix) {
    size_t const at = text.find(prefix);
    // The console is read while the child is still writing it, so a port may be cut short: "40" of
    // "40123" would parse as a port. The newline after it proves that all digits are there.
    if (at == std::string::npos || text.find('\n', at) == std::string::npos)
        return 0;
    return static_cast<uint16_t>(std::atoi(text.c_str() + at + std::strlen(prefix)));
}

}  // namespace

ZbrtChild::ZbrtChild() {
    std::string pattern = (fs::temp_directory_path() / "zb-bench-zbrt-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern is the real path
    // afterwards. On failure m_root stays empty, and the destructor then removes nothing.
    if (!mkdtemp(pattern.data())) {
        m_failure = "no temporary host root";
        return;
    }
    m_root = pattern;
    LayOut();
    Start();
}

ZbrtChild::~ZbrtChild() {
    // The test matters because kill with -1 would signal every process this user may signal.
    // Waiting after the kill reaps the child and ensures it has stopped writing before its root is
    // removed.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    std::error_code ec;
    if (!m_root.empty())
        fs::remove_all(m_root, ec);
}

void ZbrtChild::LayOut() {
    fs::path const fixtures = ZB_FIXTURE_DIR;
    std::error_code ec;
    auto const copy = [&](char const* fixture, char const* enginePath) {
        if (!fs::copy_file(fixtures / fixture, Host(enginePath), ec) && m_failure.empty())
            m_failure = "the fixture " + (fixtures / fixture).string() + " could not be laid out: " + ec.message();
    };
    for (char const* dir : {"/c/tmp", "/c/ql-rt/system", "/c/vis", "/c/ql-rt/www"})
        fs::create_directories(Host(dir), ec);
    for (char const* vi : {"sum.vi", "sumcall.vi", "quit.vi", "main.vi", "sub.vi"})
        copy(vi, ("/c/vis/" + std::string(vi)).c_str());
    copy("app.bin", "/c/ql-rt/app.bin");
    copy("rtapp.rsc", "/c/ql-rt/system/rtapp.rsc");
    std::ofstream(Host("/c/ql-rt/www/index.html"), std::ios::binary) << kIndexPage;
    std::ofstream(Host("/c/ql-rt.ini")) << "[zbrt]\nserver.tcp.enabled=True\nWebServer.Enabled=True\n";
    for (char const* dir : {"home", "tmpdir"})
        fs::create_directories(m_root / dir, ec);
}

void ZbrtChild::Start() {
    if (!m_failure.empty())
        return;
    // The child's home and temporary folder are the root's own; the host
    // root is the one given, whatever ZB_HOST_ROOT says.
    std::vector<std::string> env;
    // Inherited values are left out, not just followed by new ones, since a lookup may stop at the
    // first of two equal names.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "TMPDIR=", 7) != 0 &&
            std::strncmp(*e, "ZB_HOST_ROOT=", 13) != 0)
            env.emplace_back(*e);
    env.push_back("HOME=" + (m_root / "home").string());
    env.push_back("TMPDIR=" + (m_root / "tmpdir").string());
    m_pid = SpawnProgram({ZB_ZBRT_PATH, "--host-root", m_root.string(), "--port-base", "0"}, m_root / "console.txt",
                         &env, true);
    if (m_pid <= 0) {
        m_failure = "zbrt could not be started";
        return;
    }
    auto const deadline = std::chrono::steady_clock::now() + kStartLimit;
    for (;;) {
        std::string const text = ReadText(m_root / "console.txt");
        viPort = PortAfter(text, "VI server on 127.0.0.1:");
        webPort = PortAfter(text, "Web server on 127.0.0.1:");
        hostPort = PortAfter(text, "Host-target listener on 127.0.0.1:");
        if (viPort && webPort && hostPort)
            return;
        // WNOHANG gives 0 while the child runs. Once it returns the pid, the child is reaped and
        // the number may be reused, so m_pid is reset to keep the destructor from signalling a
        // stranger.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            m_failure = "zbrt ended at its start-up: " + text;
            return;
        }
        // Here m_pid stays set, as the child still runs and the destructor has to end it.
        if (std::chrono::steady_clock::now() > deadline) {
            m_failure = "zbrt did not name its servers' ports in time: " + text;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string ZbrtChild::Console() const {
    return ReadText(m_root / "console.txt");
}
