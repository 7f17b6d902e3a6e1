/*
 * Keeps INI text as a flat list of raw lines and works out what each line means whenever it is
 * asked, so comments, blank lines and unknown lines survive an edit. ReadText fills the list and
 * Text joins it again; Read and Write put files around these two. Look-ups and edits all go
 * through FindSection, SectionEnd and FindEntry, which deal in line indices and return the number
 * of lines for "not found". An index is good only until a line is inserted or erased.
 */
#include "platform/PlatformIniFile.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/PlatformFiles.h"

namespace {

// A stray carriage return is blank too: no name or value holds a line break.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsValidName(std::string_view s, char const* forbidden) {
    return !s.empty() && PlatformIniFile::Trim(s) == s && !PlatformIniFile::HasLineBreak(s) &&
           s.find_first_of(forbidden) == std::string_view::npos;
}

// Creates each folder above the last slash, outermost first: "/a/b/c.ini" gives "/a", then "/a/b",
// and the file name itself is never made. EEXIST counts as success, since the folder may appear
// between the status check and the call.
int MakeParentFolders(std::string const& path) {
    int err = PlatformCreateHostRoot();
    for (std::size_t slash = path.find('/', 1); !err && slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        PlatformFileStatus status;
        if (PlatformGetStatus(folder.c_str(), &status) == 0)
            continue;
        err = PlatformMakeDir(folder.c_str(), 0777);
        if (err == EEXIST)
            err = 0;
    }
    return err;
}

}  // namespace

std::string_view PlatformIniFile::Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool PlatformIniFile::HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool PlatformIniFile::IsValidSection(std::string_view s) {
    return IsValidName(s, "]");
}

// A key must not turn its line into something else: key "[a" with value "b]" would give "[a=b]",
// which reads back as a section header, and a leading ';' or '#' would make a comment.
bool PlatformIniFile::IsValidKey(std::string_view s) {
    return IsValidName(s, "=") && s.front() != '[' && s.front() != ';' && s.front() != '#';
}

bool PlatformIniFile::Line::IsComment() const {
    std::string_view t = Trim(text);
    return !t.empty() && (t.front() == ';' || t.front() == '#');
}

// The name is a view into text, valid only while the line stays unchanged. "[ a ]" gives "a", and
// "[]" is a header with an empty name.
bool PlatformIniFile::Line::Section(std::string_view* name) const {
    std::string_view t = Trim(text);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    *name = Trim(t.substr(1, t.size() - 2));
    return true;
}

// Splits at the first '=', so "a=b=c" is key "a" with value "b=c". Headers are ruled out first,
// because "[a=b]" contains a '=' too.
bool PlatformIniFile::Line::Entry(std::string_view* key, std::string_view* value) const {
    std::string_view name;
    if (IsComment() || Section(&name))
        return false;
    std::string_view t = text;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    *key = Trim(t.substr(0, eq));
    *value = Trim(t.substr(eq + 1));
    return true;
}

// The old lines go first and new ones arrive only after a complete read, so any error leaves the
// object empty rather than half filled.
int PlatformIniFile::Read(std::string const& path, bool missingIsError) {
    m_lines.clear();
    PlatformFile* file = nullptr;
    int err = PlatformFileOpen(path.c_str(), PlatformFileMode::kRead, &file);
    if (err == ENOENT && !missingIsError)
        return 0;
    if (err)
        return err;
    PlatformFileStatus status;
    if (PlatformFileGetStatus(file, &status) == 0 && status.isDirectory) {
        PlatformFileClose(file);
        return EISDIR;
    }
    std::string bytes;
    char buf[4096];
    for (;;) {
        std::size_t n = PlatformFileRead(file, buf, sizeof buf);
        bytes.append(buf, n);
        if (bytes.size() > kMaxFileSize) {
            err = EFBIG;
            break;
        }
        // A short read means either the end of the file or a failure, and only the error flag
        // tells them apart.
        if (n < sizeof buf) {
            if (PlatformFileHasError(file))
                err = EIO;
            break;
        }
    }
    PlatformFileClose(file);
    if (err)
        return err;
    ReadText(bytes);
    return 0;
}

// A final "\n" ends its line without starting another: "a\n" and "a" both give one line, and Text
// writes both back as "a\n".
void PlatformIniFile::ReadText(std::string_view rest) {
    m_lines.clear();
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Every carriage return before the line end goes, so that a line
        // written back reads the same.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_lines.push_back(Line{std::string(line)});
    }
}

std::string PlatformIniFile::Text() const {
    std::string text;
    for (Line const& line : m_lines)
        text.append(line.text).push_back('\n');
    return text;
}

// The old file stays in place until the new text has been written, flushed, synced and closed
// without error; only then does the rename replace it. The first error is the one returned, and
// the file is closed whatever happened before. A failure after the open also removes the ".new"
// file.
int PlatformIniFile::Write(std::string const& path) const {
    int err = MakeParentFolders(path);
    if (err)
        return err;
    std::string const text = Text();
    std::string temp = path + ".new";
    PlatformFile* file = nullptr;
    err = PlatformFileOpen(temp.c_str(), PlatformFileMode::kTruncate, &file);
    if (err)
        return err;
    if (PlatformFileWrite(file, text.data(), text.size()) != text.size())
        err = EIO;
    if (!err)
        err = PlatformFileFlush(file);
    if (!err)
        err = PlatformFileSync(file);
    int closeErr = PlatformFileClose(file);
    if (!err)
        err = closeErr;
    if (!err)
        err = PlatformRename(temp.c_str(), path.c_str());
    if (err)
        PlatformRemoveFile(temp.c_str());
    return err;
}

bool PlatformIniFile::Find(std::string_view section, std::string_view key, std::string* value) const {
    std::size_t i = FindEntry(section, key, 0);
    if (i == m_lines.size())
        return false;
    std::string_view k, v;
    m_lines[i].Entry(&k, &v);
    value->assign(v);
    return true;
}

// Only the first matching line changes; later duplicates of the key stay, which does not disturb
// Find, as it returns the first one too.
void PlatformIniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string text = std::string(key) + "=" + std::string(value);
    std::size_t i = FindEntry(section, key, 0);
    if (i < m_lines.size()) {
        m_lines[i].text = text;
        return;
    }
    std::size_t header = FindSection(section, 0);
    if (header == m_lines.size()) {
        if (!m_lines.empty() && !Trim(m_lines.back().text).empty())
            m_lines.push_back(Line{});
        m_lines.push_back(Line{"[" + std::string(section) + "]"});
        m_lines.push_back(Line{text});
        return;
    }
    // After the section's last entry, before blank lines and comments that
    // lead into the next section.
    std::size_t at = header + 1;
    std::string_view k, v;
    // With the header at 3, entries at 4 and 6 and the next header at 9, at ends as 7. A section
    // without entries keeps header + 1, directly below its header.
    for (std::size_t j = header + 1; j < SectionEnd(header); ++j)
        if (m_lines[j].Entry(&k, &v))
            at = j + 1;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Line{text});
}

std::vector<std::pair<std::string, std::string>> PlatformIniFile::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    std::string_view k, v;
    for (std::size_t h = FindSection(section, 0); h < m_lines.size(); h = FindSection(section, h + 1))
        for (std::size_t i = h + 1; i < SectionEnd(h); ++i)
            if (m_lines[i].Entry(&k, &v))
                out.emplace_back(k, v);
    return out;
}

bool PlatformIniFile::Remove(std::string_view section, std::string_view key) {
    bool removed = false;
    // After the erase, index i holds the line that followed, so the search resumes at i; starting
    // at i + 1 would skip a duplicate directly below.
    for (std::size_t i = FindEntry(section, key, 0); i < m_lines.size(); i = FindEntry(section, key, i)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
    }
    return removed;
}

// Takes everything up to the next header, including comments and blank lines that lead into the
// next section. The search resumes at h, which may now be another header of the same name.
bool PlatformIniFile::RemoveSection(std::string_view section) {
    bool removed = false;
    for (std::size_t h = FindSection(section, 0); h < m_lines.size(); h = FindSection(section, h)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(h),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(h)));
        removed = true;
    }
    return removed;
}

std::vector<std::string> PlatformIniFile::SectionNames() const {
    std::vector<std::string> names;
    // The views point into m_lines, which does not change during the loop.
    std::set<std::string_view> seen;
    std::string_view name;
    for (Line const& line : m_lines)
        if (line.Section(&name) && seen.insert(name).second)
            names.emplace_back(name);
    return names;
}

std::size_t PlatformIniFile::FindSection(std::string_view section, std::size_t from) const {
    std::string_view name;
    for (std::size_t i = from; i < m_lines.size(); ++i)
        if (m_lines[i].Section(&name) && name == section)
            return i;
    return m_lines.size();
}

// One past the section's last line: the index of the next header of any name, or the number of
// lines.
std::size_t PlatformIniFile::SectionEnd(std::size_t header) const {
    std::string_view name;
    std::size_t i = header + 1;
    while (i < m_lines.size() && !m_lines[i].Section(&name))
        ++i;
    return i;
}

// Walks every section of the name, so a key missing from the first is still found in a later one.
// Lines before from are skipped, which lets Remove continue where it erased. Entries above the
// first header belong to no section and are never found.
std::size_t PlatformIniFile::FindEntry(std::string_view section, std::string_view key, std::size_t from) const {
    std::string_view k, v;
    for (std::size_t h = FindSection(section, 0); h < m_lines.size(); h = FindSection(section, h + 1)) {
        for (std::size_t i = std::max(h + 1, from); i < SectionEnd(h); ++i)
            if (m_lines[i].Entry(&k, &v) && k == key)
                return i;
    }
    return m_lines.size();
}
