// A small unit-test harness for test programs (the engine itself runs none):
// an output stream with a standard-output implementation, tests that count
// passed and failed checks, and the registry of suites by name (suite.h
// holds the suites and their runner).
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

class Suite;

class OutStream {
public:
    virtual ~OutStream() = default;
    virtual OutStream& write(char const* text) = 0;
    virtual OutStream& put(char c) = 0;
    virtual OutStream& flush() = 0;
};

// Standard output; the text is printed as it is ("%" included).
class PrintfOutStream : public OutStream {
public:
    OutStream& write(char const* text) override;
    OutStream& put(char c) override;
    OutStream& flush() override;
};

OutStream& operator<<(OutStream& s, char const* text);
OutStream& operator<<(OutStream& s, char c);
OutStream& operator<<(OutStream& s, std::string text);
OutStream& operator<<(OutStream& s, long value);
OutStream& operator<<(OutStream& s, OutStream& (*manipulator)(OutStream&));
// A line feed, then a flush.
OutStream& endl(OutStream& s);

class TestSuiteError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class DupRegistrationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Reports a broken harness rule through the C library's assertion routine.
void HarnessAssert(bool condition, char const* text, char const* file, unsigned line, char const* function);

class Test {
public:
    virtual ~Test();
    virtual void run() = 0;
    virtual void setStream(OutStream* stream);
    virtual void reset();

    // Counts a passed check, or fails with the label.
    void doTest(bool condition, std::string const& label, char const* file, long line);
    // Counts a failure and prints it when the test has a stream.
    void doFail(std::string const& label, char const* file, long line);
    // Prints the summary when the test has a stream; the failed checks.
    long report() const;

    std::string const& getName() const { return m_name; }
    OutStream* getStream() const { return m_stream; }
    long getNumPassed() const { return m_nPass; }
    long getNumFailed() const { return m_nFail; }

protected:
    explicit Test(std::string name, OutStream* stream = nullptr) : m_stream(stream), m_name(std::move(name)) {}

private:
    OutStream* m_stream;
    int32_t m_nPass = 0;
    int32_t m_nFail = 0;
    std::string m_name;
};

// Checks in a test's run.
#define ZB_TEST(condition) doTest((condition), #condition, __FILE__, __LINE__)
#define ZB_FAIL(label) doFail((label), __FILE__, __LINE__)

// The registry of suites by name (byte order); it owns the suites and
// destroys them at process exit.
class MapSingleton {
public:
    static MapSingleton& object();

    // DupRegistrationError when the name is taken; nothing changes then.
    void add(std::string const& name, Suite* suite);
    Suite* find(std::string const& name) const;
    std::list<std::string> names() const;

    MapSingleton(MapSingleton const&) = delete;
    MapSingleton& operator=(MapSingleton const&) = delete;

private:
    MapSingleton() = default;
    ~MapSingleton();

    std::map<std::string, Suite*> m_suites;
};

// Registers the suite under its name; a duplicate name is an assertion failure.
void registerSuite(Suite* suite);
std::list<std::string> getSuiteNames();
