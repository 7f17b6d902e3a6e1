// A home of its own for one test process: ZB_HOST_ROOT, XDG_STATE_HOME and
// HOME point into a new folder, removed again with the object, so that no
// test reads or writes the user's own engine state.
#pragma once

#include <string>

class FreshTestHome {
public:
    // The folder is made below $ZB_TEST_HOMES, else $TMPDIR, else /tmp. A
    // death test's child run (its arguments say so) makes none: it runs in
    // its parent's home and ends without unwinding, which would leave one.
    FreshTestHome(int argc, char** argv);
    ~FreshTestHome();
    FreshTestHome(FreshTestHome const&) = delete;
    FreshTestHome& operator=(FreshTestHome const&) = delete;

    // Empty when no folder could be made; the environment is then unchanged.
    std::string const& Dir() const { return m_dir; }

private:
    void MakeHome();
    struct Saved {
        char const* name;
        bool was;
        std::string value;
    };
    std::string m_dir;
    Saved m_saved[3];
};
