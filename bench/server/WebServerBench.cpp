// wrk against the engine's web server and against nginx serving the same
// root, each closing the connection after every reply (nginx with
// keepalive_timeout 0), with a 4 KB, a 1 MB and an 81-byte file, 16
// connections (rows "/<file>") and 64 ("/c64/<file>"), 10 s each, in the
// same run. "requests_per_s" is wrk's rate; "x_nginx" the engine's rate over
// nginx's for the same file and connections. A run fails when wrk saw a
// socket error or a status other than 200, or a tool is missing.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchHostRoot.h"
#include "BenchSupport.h"
#include "BlockingSockets.h"
#include "ServerPrograms.h"
#include "manager/net/TCPConnections.h"
#include "manager/path/PathManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/web/WebLog.h"
#include "server/web/WebServer.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDuration[] = "10s";
constexpr int kConnections = 16;
constexpr int kWaitLimitS = 60;

// nginx's rate by file and connections.
std::map<std::pair<int, int>, double> gNginxRps;

// Waits for the child while between runs; kills it after the limit.
bool Await(pid_t pid, std::function<void()> const& between) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitLimitS);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        if (between) {
            // The child is looked at every 10 ms, so that the server's loop runs in between.
            auto const next = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
            do
                between();
            while (std::chrono::steady_clock::now() < next);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct WrkRun {
    bool ok = false;
    double rps = 0;
    std::string output;
};

WrkRun Wrk(fs::path const& dir, uint16_t port, char const* file, int connections,
           std::function<void()> const& between) {
    WrkRun run;
    std::string const wrk = FindProgram("wrk");
    if (wrk.empty()) {
        run.output = "wrk is not installed";
        return run;
    }
    fs::path const out = dir / "wrk.txt";
    std::string const url = "http://127.0.0.1:" + std::to_string(port) + "/" + file;
    pid_t const pid = SpawnProgram({wrk, "-t", "2", "-c", std::to_string(connections), "-d", kDuration, url}, out);
    bool const exited = pid > 0 && Await(pid, between);
    run.output = ReadText(out);
    size_t const at = run.output.find("Requests/sec:");
    if (at != std::string::npos)
        run.rps = std::atof(run.output.c_str() + at + 13);
    run.ok = exited && run.rps > 0 && run.output.find("Socket errors") == std::string::npos &&
             run.output.find("Non-2xx") == std::string::npos;
    return run;
}

// The served files: "f4k.bin", "f1m.bin" and "f81.bin".
char const* const kFiles[] = {"f4k.bin", "f1m.bin", "f81.bin"};

void WriteFiles(fs::path const& dir) {
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    std::ofstream(dir / kFiles[0], std::ios::binary) << std::string(4096, 'w');
    std::ofstream(dir / kFiles[1], std::ios::binary) << std::string(1 << 20, 'm');
    std::ofstream(dir / kFiles[2], std::ios::binary) << std::string(81, 's');
}

void BM_WebNginx(benchmark::State& state, int connections) {
    int const file = static_cast<int>(state.range(0));
    BenchHostRoot root("zb-web-nginx-");
    fs::path const dir = root.Host("nginx");
    WriteFiles(dir / "www");
    WrkRun run;
    {
        NginxServer const nginx(dir, dir / "www");
        if (!Expect(state, nginx.Failure().empty(), nginx.Failure().c_str()))
            return;
        for (auto _ : state) {
            auto const start = std::chrono::steady_clock::now();
            run = Wrk(dir, nginx.Port(), kFiles[file], connections, nullptr);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        if (!Expect(state, run.ok, ("wrk against nginx failed: " + run.output + nginx.Console()).c_str()))
            return;
    }
    gNginxRps[{file, connections}] = run.rps;
    state.counters["requests_per_s"] = run.rps;
}

void BM_WebNginx(benchmark::State& state) {
    BM_WebNginx(state, kConnections);
}

void BM_WebEngine(benchmark::State& state, int connections) {
    int const file = static_cast<int>(state.range(0));
    BenchHostRoot root("zb-web-engine-");
    WriteFiles(root.Host("www"));
    FirstErr setUp;
    EnsureStartUpThread();
    setUp.Note("InitOccurrences", InitOccurrences());
    NCPreInit();
    setUp.Note("NCInit", NCInit());
    // "SocketListenBacklog" as a server facing that many clients at once
    // sets it: with the default of 5 refused connection attempts wait for the retry.
    int32_t const backlog = gNCSettings.listenBacklog;
    gNCSettings.listenBacklog = connections > 32 ? 2 * connections : 64;
    setUp.Note("InitWebServer", InitWebServer());
    Path_t** www = FMakePath(nullptr, 0, "\x01" "c", "\x03" "www", nullptr);
    setUp.Note("WebServerSetRootPath", WebServerSetRootPath(www));
    FDestroyPath(&www);
    gWeb.settings.tcpAccessText = {"+*"};
    gWebServerListenAddress = kBenchLoopback;
    SetWebServerPortInUse(0);
    setUp.Note("WebServerCompileTcpAccess", WebServerCompileTcpAccess());
    if (!setUp.err)
        setUp.Note("WebServerSetStatus", WebServerSetStatus(1));
    WrkRun run;
    if (setUp.ExpectNone(state)) {
        for (auto _ : state) {
            auto const start = std::chrono::steady_clock::now();
            run = Wrk(root.Host(""), gWeb.portInUse, kFiles[file], connections, [] { OccurProcessCurrentGroup(); });
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    WebServerQuit();
    UninitWebServer();
    gWebServerListenAddress = 0;
    gNCSettings.listenBacklog = backlog;
    NCUninit();
    EndOccurrences();
    if (setUp.err || !Expect(state, run.ok, ("wrk against the engine failed: " + run.output).c_str()))
        return;
    state.counters["requests_per_s"] = run.rps;
    double const nginx = gNginxRps[{file, connections}];
    if (nginx > 0)
        state.counters["x_nginx"] = run.rps / nginx;
}

void BM_WebEngine(benchmark::State& state) {
    BM_WebEngine(state, kConnections);
}

}  // namespace

BENCHMARK(BM_WebNginx)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WebEngine)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WebNginx)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WebEngine)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WebNginx)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WebEngine)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
// Each nginx row before the engine's of the same file.
BENCHMARK_CAPTURE(BM_WebNginx, c64, 64)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WebEngine, c64, 64)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WebNginx, c64, 64)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WebEngine, c64, 64)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WebNginx, c64, 64)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WebEngine, c64, 64)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
