// A zbrt child over a host root of its own, as the end-to-end tests start
// it: its console into the root's "stdout.txt" and "stderr.txt", HOME and
// TMPDIR at the root's "/home" and "/tmpdir", the leak check on and no
// ZB_HOST_ROOT, under the emulator of a cross build if any.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ZbrtExitChecks.h"

namespace zbrt_child {

// args follow "--host-root ROOT"; asNobody drops the rights of root first
// (exit 125 when it cannot). The child's pid, -1 when the fork failed.
// Everything the child uses is made before the fork.
inline pid_t Spawn(std::filesystem::path const& root, std::vector<std::string> const& args = {},
                   bool asNobody = false) {
    std::string const rootText = root.string();
    std::string const out = (root / "stdout.txt").string();
    std::string const err = (root / "stderr.txt").string();
    std::string const home = (root / "home").string();
    std::string const tmp = (root / "tmpdir").string();
    std::string const asan = zbrt_exit::ChildAsanOptions();
    std::vector<char const*> argv = {ZB_ZBRT_LAUNCHER ZB_ZBRT_PATH, "--host-root", rootText.c_str()};
    for (std::string const& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    pid_t const pid = fork();
    if (pid != 0)
        return pid;
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
        _exit(126);
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", tmp.c_str(), 1);
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    unsetenv("ZB_HOST_ROOT");
    if (asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(125);
    execvp(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
}

}  // namespace zbrt_child
