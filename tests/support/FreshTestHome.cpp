/*
 * Redirects three environment variables into a new temporary folder and undoes it on destruction.
 * The constructor leaves a death test's child alone; otherwise it makes the folder, saves each
 * variable and overwrites it. A non-empty m_dir tells the destructor there is something to undo.
 */
#include "support/FreshTestHome.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string HomesFolder() {
    // A relative value is passed over: with ZB_TEST_HOMES=out and TMPDIR=/var/t the result is
    // /var/t.
    for (char const* name : {"ZB_TEST_HOMES", "TMPDIR"})
        if (char const* dir = std::getenv(name); dir != nullptr && dir[0] == '/')
            return dir;
    return "/tmp";
}

bool IsDeathTestChild(int argc, char** argv) {
    char const flag[] = "--gtest_internal_run_death_test";
    // Comparing without the terminator lets the flag match with its =value attached.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0)
            return true;
    return false;
}

}  // namespace

FreshTestHome::FreshTestHome(int argc, char** argv)
    : m_saved{{"ZB_HOST_ROOT", false, {}}, {"XDG_STATE_HOME", false, {}}, {"HOME", false, {}}} {
    if (!IsDeathTestChild(argc, argv))
        MakeHome();
}

void FreshTestHome::MakeHome() {
    std::string base = HomesFolder();
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    std::string pattern = base + "/zb-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        std::fprintf(stderr, "FreshTestHome: cannot make a folder in %s\n", base.c_str());
        return;
    }
    m_dir = name.data();
    char const* const subfolders[] = {"/root", "/state", "/home"};
    for (int i = 0; i < 3; ++i) {
        Saved& s = m_saved[i];
        // Copied before setenv, which may invalidate the pointer getenv gave.
        if (char const* v = std::getenv(s.name)) {
            s.was = true;
            s.value = v;
        }
        std::string const dir = m_dir + subfolders[i];
        std::filesystem::create_directory(dir, ec);
        setenv(s.name, dir.c_str(), 1);
    }
}

FreshTestHome::~FreshTestHome() {
    if (m_dir.empty())
        return;
    for (Saved const& s : m_saved) {
        if (s.was)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}
