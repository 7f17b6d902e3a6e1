// INI text, as the configuration manager and the INI documents read and
// write it:
//   [section]        opens a section; the name is trimmed of spaces, tabs
//                    and carriage returns
//   key=value        an entry of the section above; key and value trimmed
//   ; text, # text   comments (the first non-blank character)
// Sections and keys match exactly, byte for byte; a line that is none of
// these is kept but means nothing. Lines come back as they were read, each
// ended by "\n"; "\r\n" reads as "\n". Files are named by engine paths and
// are written beside the old one and renamed over it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PlatformIniFile {
public:
    // A file larger than this is not read.
    static constexpr std::size_t kMaxFileSize = 4u << 20;

    static std::string_view Trim(std::string_view s);
    static bool HasLineBreak(std::string_view s);
    // Names that read back as themselves from their own line.
    static bool IsValidSection(std::string_view s);
    static bool IsValidKey(std::string_view s);

    // 0, or the host error number; a missing file reads as an empty one
    // unless missingIsError.
    int Read(std::string const& path, bool missingIsError = false);
    // The lines of the text, replacing those held.
    void ReadText(std::string_view text);
    // Writes a new file beside the old one and renames it over it.
    int Write(std::string const& path) const;
    std::string Text() const;

    // The value of the key's first line in the first such section.
    bool Find(std::string_view section, std::string_view key, std::string* value) const;
    // Replaces the key's first line, or adds one at the end of the section
    // (a new section at the end of the file).
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // The entries of every section of the name, in file order.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;
    // Every line of the key in the section; true when some line went.
    bool Remove(std::string_view section, std::string_view key);
    // Every section of the name with its lines; true when some line went.
    bool RemoveSection(std::string_view section);
    // The names of the sections in the order they first appear, each once.
    std::vector<std::string> SectionNames() const;

private:
    struct Line {
        std::string text;
        bool IsComment() const;
        bool Section(std::string_view* name) const;
        bool Entry(std::string_view* key, std::string_view* value) const;
    };

    std::size_t FindSection(std::string_view section, std::size_t from) const;
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindEntry(std::string_view section, std::string_view key, std::size_t from) const;

    std::vector<Line> m_lines;
};
