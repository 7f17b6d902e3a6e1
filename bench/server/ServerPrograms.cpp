#include "ServerPrograms.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "BlockingSockets.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kNginxStartLimit = std::chrono::seconds(10);
constexpr auto kNginxStopLimit = std::chrono::seconds(10);

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kBenchLoopback);
    a.sin_port = htons(port);
    return a;
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> p;
    for (std::string& w : words)
        p.push_back(w.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

std::string ReadText(fs::path const& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string FindProgram(char const* name) {
    std::string const path = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    for (char const* dir : {"/usr/sbin", "/usr/bin"})
        if (access((std::string(dir) + "/" + name).c_str(), X_OK) == 0)
            return std::string(dir) + "/" + name;
    return {};
}

pid_t SpawnProgram(std::vector<std::string> args, fs::path const& out, std::vector<std::string> const* env,
                   bool dieWithParent) {
    // Everything the child needs is made before the fork: a child of a
    // threaded process may only make async-signal-safe calls.
    std::vector<char*> const argv = Pointers(args);
    std::vector<std::string> envWords = env ? *env : std::vector<std::string>();
    std::vector<char*> const envp = Pointers(envWords);
    std::string const outPath = out.string();
    pid_t const parent = getpid();
    pid_t const pid = fork();
    if (pid == 0) {
#ifdef __linux__
        if (dieWithParent && (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent))
            _exit(125);
#else
        (void)dieWithParent;
        (void)parent;
#endif
        int const fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0)
            _exit(126);
        if (env)
            execve(argv[0], argv.data(), envp.data());
        else
            execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

uint16_t FreeLoopbackPort() {
    int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

bool LoopbackAccepting(uint16_t port) {
    int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(port);
    bool const ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

NginxServer::NginxServer(fs::path const& dir, fs::path const& root) : m_dir(dir) {
    std::string const nginx = FindProgram("nginx");
    if (nginx.empty()) {
        m_failure = "nginx is not installed";
        return;
    }
    fs::create_directories(dir / "tmp");
    m_port = FreeLoopbackPort();
    std::string const d = dir.string();
    std::ofstream(dir / "nginx.conf")
        << "daemon off;\nmaster_process off;\nworker_processes 1;\nerror_log " << d << "/error.log;\npid " << d
        << "/nginx.pid;\nevents { worker_connections 256; }\nhttp {\n  access_log off;\n  keepalive_timeout 0;\n"
        << "  client_body_temp_path " << d << "/tmp/body;\n  proxy_temp_path " << d << "/tmp/proxy;\n"
        << "  fastcgi_temp_path " << d << "/tmp/fastcgi;\n  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
        << "  scgi_temp_path " << d << "/tmp/scgi;\n  default_type application/binary;\n"
        << "  server { listen 127.0.0.1:" << m_port << "; root " << root.string() << "; }\n}\n";
    m_pid = SpawnProgram({nginx, "-p", d, "-c", d + "/nginx.conf"}, dir / "nginx.out", nullptr, true);
    auto const up = std::chrono::steady_clock::now() + kNginxStartLimit;
    while (m_pid > 0 && !LoopbackAccepting(m_port)) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            m_pid = -1;
        else if (std::chrono::steady_clock::now() > up)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (m_pid <= 0 || !LoopbackAccepting(m_port))
        m_failure = "nginx did not start: " + Console();
}

NginxServer::~NginxServer() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    auto const deadline = std::chrono::steady_clock::now() + kNginxStopLimit;
    while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string NginxServer::Console() const {
    return ReadText(m_dir / "nginx.out") + ReadText(m_dir / "error.log");
}
