// The reader of error-code files: lines ended by CR LF, LF or CR, markers
// at the start of a line only.
#include <cstring>
#include <memory>

#include "execsupp/errors/ErrorCodeCache.h"
#include "manager/files/FileBufs.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/AsciiCase.h"

namespace {

constexpr std::string_view kXmlHeader = "<?XML Version=\"1.0\"";
constexpr std::string_view kDocument = "<qldocument>";
constexpr std::string_view kDocumentEnd = "</qldocument>";
constexpr std::string_view kError = "<qlerror code=\"";
constexpr std::string_view kErrorEnd = "</qlerror>";
constexpr std::string_view kComment = "<qlcomment>";
constexpr std::string_view kCommentEnd = "</qlcomment>";
constexpr std::string_view kFamily = "<qlfamily ";

std::vector<std::string_view> SplitLines(char const* data, size_t size) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\r' && data[i] != '\n')
            continue;
        lines.emplace_back(data + start, i - start);
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.emplace_back(data + start, size - start);
    return lines;
}

bool Begins(std::string_view line, std::string_view marker) {
    return line.substr(0, marker.size()) == marker;
}

bool BeginsNoCase(std::string_view line, std::string_view marker) {
    return line.size() >= marker.size() && zb::AsciiCaseEqual(line.substr(0, marker.size()), marker);
}

// A decimal int32 with an optional sign at the start of the text.
bool ReadCode(std::string_view text, int32_t* code) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    size_t const digits = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (i == digits)
        return false;
    value = negative ? -value : value;
    if (value > INT32_MAX)
        return false;
    *code = static_cast<int32_t>(value);
    return true;
}

std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

struct FamilyDecl {
    std::string name;
    std::string displayName;
};

// Each attribute is found by its equals sign and the next two quotes.
FamilyDecl ReadFamily(std::string_view line) {
    FamilyDecl decl;
    line.remove_prefix(kFamily.size());
    for (;;) {
        size_t const equals = line.find('=');
        if (equals == std::string_view::npos)
            break;
        size_t const open = line.find('"', equals + 1);
        size_t const close = open == std::string_view::npos ? open : line.find('"', open + 1);
        if (close == std::string_view::npos)
            break;
        std::string_view const name = Trim(line.substr(0, equals));
        std::string_view const value = line.substr(open + 1, close - open - 1);
        if (name == "familyname")
            decl.name = value;
        else if (name == "displayname")
            decl.displayName = value;
        line.remove_prefix(close + 1);
    }
    return decl;
}

std::string EntryText(std::vector<std::string_view> const& lines, size_t first, size_t end) {
    std::string text;
    for (size_t i = first; i < end; ++i) {
        if (i > first)
            text += '\n';
        text.append(lines[i]);
    }
    size_t keep = text.size();
    while (keep > 0 && (text[keep - 1] == ' ' || text[keep - 1] == '\t' || text[keep - 1] == '\n'))
        --keep;
    text.resize(keep);
    return text;
}

// The index of the first line from `from` on that begins with the marker,
// or lines.size().
size_t FindLine(std::vector<std::string_view> const& lines, size_t from, std::string_view marker) {
    while (from < lines.size() && !Begins(lines[from], marker))
        ++from;
    return from;
}

struct HandleFree {
    void operator()(UHandle h) const { DSDisposeHandle(h); }
};

}  // namespace

bool ErrorCodeCache::ParseText(char const* data, size_t size, bool ignoreFamilies, MgErr* code) {
    std::vector<std::string_view> const lines = SplitLines(data, size);
    if (lines.size() < 2 || !BeginsNoCase(lines[0], kXmlHeader) || !Begins(lines[1], kDocument))
        return false;
    std::string family;
    for (size_t i = 2; i < lines.size() && !Begins(lines[i], kDocumentEnd); ++i) {
        std::string_view const line = lines[i];
        if (Begins(line, kError)) {
            size_t const end = FindLine(lines, i + 1, kErrorEnd);
            int32_t value = 0;
            if (!ReadCode(line.substr(kError.size()), &value) || end == lines.size()) {
                *code = kErrorFileFormat;
            } else {
                RecordEntry(family.empty() ? m_defaultFamily : family, value, EntryText(lines, i + 1, end));
            }
            i = end;
        } else if (Begins(line, kComment)) {
            size_t const end = FindLine(lines, i + 1, kCommentEnd);
            for (size_t c = i + 1; c < end; ++c) {
                if (ignoreFamilies || !Begins(lines[c], kFamily))
                    continue;
                FamilyDecl const decl = ReadFamily(lines[c]);
                family = decl.name;
                if (!family.empty())
                    DeclareFamily(decl.name, decl.displayName);
                *code = mgNoErr;
            }
            i = end;
        } else {
            *code = kErrorFileFormat;
        }
    }
    return true;
}

MgErr ErrorCodeCache::ParseFiles(std::vector<Path_t**> const& files, bool ignoreFamilies) {
    MgErr code = mgNoErr;
    for (Path_t** const file : files) {
        UHandle bytes = nullptr;
        if (FReadWholeFile(file, &bytes) != mgNoErr || !bytes) {
            DSDisposeHandle(bytes);
            code = kErrorFileUnreadable;
            continue;
        }
        std::unique_ptr<unsigned char*, HandleFree> const owned(bytes);
        int32_t const size = DSGetHandleSize(bytes);
        ParseText(reinterpret_cast<char const*>(*bytes), size > 0 ? static_cast<size_t>(size) : 0, ignoreFamilies,
                  &code);
    }
    return code;
}
