// Suites of harness tests and the runner over a chosen list of registered
// suites. A suite does not own its tests (free destroys them); a runner does
// not own its suites.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "manager/diag/TestHarness.h"

class Suite {
public:
    explicit Suite(std::string name, OutStream* stream = nullptr) : m_name(std::move(name)), m_stream(stream) {}
    Suite(Suite const&) = delete;
    Suite& operator=(Suite const&) = delete;

    std::string const& getName() const { return m_name; }
    OutStream* getStream() const { return m_stream; }

    // TestSuiteError for a null test. A stream-less test takes the suite's
    // stream; the test's counters are reset.
    void addTest(Test* test);
    // Adds every test of the other suite, which then shares them.
    void addSuite(Suite const& other);
    void setStream(OutStream* stream);
    // Destroys the tests and leaves their slots empty.
    void free();
    // Runs every test; an exception out of a test counts as one failure of it.
    void run();
    // Prints the report when the suite has a stream; the failed checks.
    long report() const;
    long getNumPassed() const;
    long getNumFailed() const;
    void reset();

private:
    Test* Slot(std::size_t i) const;

    std::string m_name;
    OutStream* m_stream;
    std::vector<Test*> m_tests;
};

class SuiteRunner {
public:
    // The registered suites of the names, in their order; other names are skipped.
    explicit SuiteRunner(std::list<std::string> const& names);

    void setStream(OutStream* stream);
    OutStream* getStream() const { return m_stream; }
    void run();
    long report() const;
    long getNumPassed() const;
    long getNumFailed() const;

private:
    OutStream* m_stream = nullptr;
    std::list<Suite*> m_suites;
};
