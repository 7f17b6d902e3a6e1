// The configuration manager over INI files.
#include "platform/PlatformConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/PlatformFiles.h"

namespace {

// A file larger than this is not taken for a configuration file.
constexpr std::size_t kMaxFileSize = 4u << 20;

std::mutex s_fileMutex;  // one change of a file at a time
std::mutex s_factoryMutex;
PlatformConfigFactory s_factory = nullptr;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// A name that reads back as itself from its own line.
bool IsValidName(std::string_view s, char const* forbidden) {
    return !s.empty() && Trim(s) == s && !HasLineBreak(s) &&
           s.find_first_of(forbidden) == std::string_view::npos;
}

bool IsValidSection(std::string_view s) {
    return IsValidName(s, "]");
}

bool IsValidKey(std::string_view s) {
    return IsValidName(s, "=") && s.front() != '[' && s.front() != ';' && s.front() != '#';
}

// One line of the file as read, without its line break.
struct IniLine {
    std::string text;

    bool IsComment() const {
        std::string_view t = Trim(text);
        return !t.empty() && (t.front() == ';' || t.front() == '#');
    }
    // The section a header line opens.
    bool Section(std::string_view* name) const {
        std::string_view t = Trim(text);
        if (t.size() < 2 || t.front() != '[' || t.back() != ']')
            return false;
        *name = Trim(t.substr(1, t.size() - 2));
        return true;
    }
    bool Entry(std::string_view* key, std::string_view* value) const {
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
};

class IniFile {
public:
    // 0, or the host error number; a missing file is an empty one.
    int Read(std::string const& path) {
        m_lines.clear();
        PlatformFile* file = nullptr;
        int err = PlatformFileOpen(path.c_str(), PlatformFileMode::kRead, &file);
        if (err == ENOENT)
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
            if (n < sizeof buf) {
                if (PlatformFileHasError(file))
                    err = EIO;
                break;
            }
        }
        PlatformFileClose(file);
        if (err)
            return err;
        std::string_view rest = bytes;
        while (!rest.empty()) {
            std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            m_lines.push_back(IniLine{std::string(line)});
        }
        return 0;
    }

    // Writes a new file beside the old one and renames it over it.
    int Write(std::string const& path) const {
        int err = MakeParentFolders(path);
        if (err)
            return err;
        std::string text;
        for (IniLine const& line : m_lines)
            text.append(line.text).push_back('\n');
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

    // The value of the key's first line in the first such section.
    bool Find(std::string_view section, std::string_view key, std::string* value) const {
        std::size_t i = FindEntry(section, key, 0);
        if (i == m_lines.size())
            return false;
        std::string_view k, v;
        m_lines[i].Entry(&k, &v);
        value->assign(v);
        return true;
    }

    void Set(std::string_view section, std::string_view key, std::string_view value) {
        std::string text = std::string(key) + "=" + std::string(value);
        std::size_t i = FindEntry(section, key, 0);
        if (i < m_lines.size()) {
            m_lines[i].text = text;
            return;
        }
        std::size_t header = FindSection(section, 0);
        if (header == m_lines.size()) {
            if (!m_lines.empty() && !Trim(m_lines.back().text).empty())
                m_lines.push_back(IniLine{});
            m_lines.push_back(IniLine{"[" + std::string(section) + "]"});
            m_lines.push_back(IniLine{text});
            return;
        }
        // After the section's last entry, before blank lines and comments
        // that lead into the next section.
        std::size_t at = header + 1;
        std::string_view k, v;
        for (std::size_t j = header + 1; j < SectionEnd(header); ++j)
            if (m_lines[j].Entry(&k, &v))
                at = j + 1;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), IniLine{text});
    }

    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const {
        std::vector<std::pair<std::string, std::string>> out;
        std::string_view k, v;
        for (std::size_t h = FindSection(section, 0); h < m_lines.size(); h = FindSection(section, h + 1))
            for (std::size_t i = h + 1; i < SectionEnd(h); ++i)
                if (m_lines[i].Entry(&k, &v))
                    out.emplace_back(k, v);
        return out;
    }

    // True when some line was removed.
    bool Remove(std::string_view section, std::string_view key) {
        bool removed = false;
        for (std::size_t i = FindEntry(section, key, 0); i < m_lines.size(); i = FindEntry(section, key, i)) {
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
        return removed;
    }

private:
    static int MakeParentFolders(std::string const& path) {
        int err = PlatformCreateHostRoot();
        for (std::size_t slash = path.find('/', 1); !err && slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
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

    std::size_t FindSection(std::string_view section, std::size_t from) const {
        std::string_view name;
        for (std::size_t i = from; i < m_lines.size(); ++i)
            if (m_lines[i].Section(&name) && name == section)
                return i;
        return m_lines.size();
    }

    std::size_t SectionEnd(std::size_t header) const {
        std::string_view name;
        std::size_t i = header + 1;
        while (i < m_lines.size() && !m_lines[i].Section(&name))
            ++i;
        return i;
    }

    // The first line at or after `from` that holds the key in such a section.
    std::size_t FindEntry(std::string_view section, std::string_view key, std::size_t from) const {
        std::string_view k, v;
        for (std::size_t h = FindSection(section, 0); h < m_lines.size(); h = FindSection(section, h + 1)) {
            for (std::size_t i = std::max(h + 1, from); i < SectionEnd(h); ++i)
                if (m_lines[i].Entry(&k, &v) && k == key)
                    return i;
        }
        return m_lines.size();
    }

    std::vector<IniLine> m_lines;
};

class IniConfig final : public PlatformConfigManager {
public:
    explicit IniConfig(std::string path) : m_path(std::move(path)) {}

    std::string Get(char const* section, char const* key, char const* def) override {
        std::string value;
        if (section && key) {
            std::lock_guard<std::mutex> lock(s_fileMutex);
            IniFile file;
            if (file.Read(m_path) == 0 && file.Find(section, key, &value))
                return value;
        }
        return def ? def : "";
    }

    bool Set(char const* section, char const* key, char const* value) override {
        if (!section || !key || !value || !IsValidSection(section) || !IsValidKey(key) || HasLineBreak(value))
            return false;
        std::lock_guard<std::mutex> lock(s_fileMutex);
        IniFile file;
        if (file.Read(m_path))
            return false;
        file.Set(section, key, Trim(value));
        return file.Write(m_path) == 0;
    }

    bool Remove(char const* section, char const* key) override {
        if (!section || !key)
            return false;
        std::lock_guard<std::mutex> lock(s_fileMutex);
        IniFile file;
        if (file.Read(m_path))
            return false;
        return !file.Remove(section, key) || file.Write(m_path) == 0;
    }

    std::vector<std::pair<std::string, std::string>> Items(char const* section) override {
        if (!section)
            return {};
        std::lock_guard<std::mutex> lock(s_fileMutex);
        IniFile file;
        if (file.Read(m_path))
            return {};
        return file.Entries(section);
    }

private:
    std::string m_path;
};

}  // namespace

std::unique_ptr<PlatformConfigManager> PlatformNewIniConfig(std::string const& enginePath) {
    return std::make_unique<IniConfig>(enginePath);
}

int PlatformIniReadError(std::string const& enginePath) {
    std::lock_guard<std::mutex> lock(s_fileMutex);
    IniFile file;
    return file.Read(enginePath);
}

std::unique_ptr<PlatformConfigManager> PlatformOpenConfig(std::string const& enginePath) {
    PlatformConfigFactory factory;
    {
        std::lock_guard<std::mutex> lock(s_factoryMutex);
        factory = s_factory ? s_factory : PlatformNewIniConfig;
    }
    return factory(enginePath);
}

PlatformConfigFactory PlatformSetConfigFactory(PlatformConfigFactory factory) {
    std::lock_guard<std::mutex> lock(s_factoryMutex);
    PlatformConfigFactory old = s_factory ? s_factory : PlatformNewIniConfig;
    s_factory = factory;
    return old;
}
