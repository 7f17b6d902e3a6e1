// A VI's documentation: its description, a second text (its help tag), a
// documentation path, a Boolean and whether the VI has examples, read from
// the VI's file the first time one is asked for.
#pragma once

#include <string>

struct Path_t;

class VIDocumentation {
public:
    VIDocumentation() = default;
    ~VIDocumentation();
    VIDocumentation(VIDocumentation const&) = delete;
    VIDocumentation& operator=(VIDocumentation const&) = delete;

    bool loaded = false;
    std::string description;
    std::string secondText;
    bool flag = false;
    bool hasExamples = false;

    // The documentation path (owned); null for none.
    Path_t** GetPath() const { return m_path; }
    // Takes the path over, freeing the old one.
    void SetPath(Path_t** path);

private:
    Path_t** m_path = nullptr;
};
