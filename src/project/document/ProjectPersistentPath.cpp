/*
 * Writes and reads the segments of persistent item paths. For writing, a label is escaped and,
 * where siblings share it, wrapped in a query with its type. For reading, the path is split first
 * and ParsePathQuery then examines single segments; that order matters because only the split
 * removes escapes.
 */
#include "project/document/ProjectPersistentPath.h"

#include <string_view>

using ql::vrq::WideString;

namespace {

constexpr std::u16string_view kQueryHead = u"Item[@Label='";
constexpr std::u16string_view kQueryType = u"' and @Type='";
constexpr std::u16string_view kQueryTail = u"']";

bool Unquotable(std::u16string const& text) {
    return text.find(u'\'') != std::u16string::npos;
}

}  // namespace

WideString EscapePathLabel(WideString const& label) {
    std::u16string const& in = label.units();
    std::u16string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char16_t const c = in[i];
        bool const last = i + 1 == in.size();
        // A final backslash is doubled because the "/" that follows the segment would otherwise
        // read as escaped. A backslash before an ordinary character stays single, so a\b is
        // unchanged while a/b becomes a\/b.
        if (c == u'/' || (c == u'\\' && (last || in[i + 1] == u'/' || in[i + 1] == u'\\')))
            out += u'\\';
        out += c;
    }
    return WideString(std::move(out));
}

WideString MakePathSegment(WideString const& label, WideString const& type, bool unique) {
    WideString const escaped = EscapePathLabel(label);
    if (unique || Unquotable(label.units()) || Unquotable(type.units()))
        return escaped;
    std::u16string query(kQueryHead);
    query += escaped.units();
    query += kQueryType;
    query += type.units();
    query += kQueryTail;
    return WideString(std::move(query));
}

std::vector<WideString> SplitPersistentPath(WideString const& path) {
    std::u16string const& t = path.units();
    std::vector<WideString> segments;
    std::u16string segment;
    bool open = false;
    for (std::size_t i = !t.empty() && t[0] == u'/' ? 1 : 0; i < t.size(); ++i) {
        char16_t const c = t[i];
        // Takes the escaped character literally: a\/b/c gives the segments a/b and c.
        if (c == u'\\' && i + 1 < t.size() && (t[i + 1] == u'/' || t[i + 1] == u'\\')) {
            segment += t[++i];
            open = true;
        } else if (c == u'/') {
            segments.push_back(WideString(segment.c_str(), segment.size()));
            segment.clear();
            open = false;
        } else {
            segment += c;
            open = true;
        }
    }
    // A trailing "/" adds no empty segment, since open is false after a separator. In a//b the
    // middle one is kept as an empty segment.
    if (open)
        segments.push_back(WideString(segment.c_str(), segment.size()));
    return segments;
}

bool ParsePathQuery(WideString const& segment, WideString* label, WideString* type) {
    std::u16string_view s(segment.units());
    // The length test keeps head and tail from sharing a quote: Item[@Label='] has 14 units, but
    // the two need 15, and the subtraction below would wrap.
    if (s.substr(0, kQueryHead.size()) != kQueryHead || s.size() < kQueryHead.size() + kQueryTail.size() ||
        s.substr(s.size() - kQueryTail.size()) != kQueryTail)
        return false;
    s = s.substr(kQueryHead.size(), s.size() - kQueryHead.size() - kQueryTail.size());
    std::size_t const quote = s.find(u'\'');
    if (quote == std::u16string_view::npos) {
        *label = WideString(std::u16string(s));
        *type = WideString();
        return true;
    }
    std::u16string_view const rest = s.substr(quote);
    // After the label's closing quote the type part must follow, with no further quote in it.
    if (rest.substr(0, kQueryType.size()) != kQueryType || rest.substr(kQueryType.size()).find(u'\'') !=
                                                                std::u16string_view::npos)
        return false;
    *label = WideString(std::u16string(s.substr(0, quote)));
    *type = WideString(std::u16string(rest.substr(kQueryType.size())));
    return true;
}
