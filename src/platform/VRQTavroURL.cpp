#include "platform/VRQExceptions.h"
#include "platform/VRQFlexData.h"

namespace ql::vrq {

namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

bool ValidComponent(std::u16string const& units, std::size_t from, std::size_t to) {
    if (from >= to)
        return false;
    for (std::size_t i = from; i < to; ++i)
        if (units[i] < 0x20 || units[i] == 0x7F || IsSeparator(units[i]))
            return false;
    return true;
}

// The rendering and where the first component starts; 0 rendering for none.
int32_t Lead(std::u16string const& units, std::size_t* start) {
    if (units.size() >= 2 && IsSeparator(units[0]) && units[1] == units[0]) {
        *start = 2;
        return TavroURL::kNetwork;
    }
    if (!units.empty() && IsSeparator(units[0])) {
        *start = 1;
        return TavroURL::kRooted;
    }
    *start = 0;
    return TavroURL::kRelative;
}

// The components of a valid path; false for any other text.
bool Split(WideString const& text, std::vector<WideString>* parts, int32_t* rendering, char16_t* separator) {
    std::u16string const& units = text.units();
    if (units.empty() || units.size() > TavroURL::kMaxPathUnits)
        return false;
    std::size_t from = 0;
    int32_t const lead = Lead(units, &from);
    char16_t sep = lead == TavroURL::kRelative ? 0 : units[0];
    std::vector<WideString> found;
    while (from <= units.size()) {
        std::size_t to = from;
        while (to < units.size() && !IsSeparator(units[to]))
            ++to;
        if (!ValidComponent(units, from, to) || found.size() == TavroURL::kMaxComponents)
            return false;
        found.push_back(text.substr(from, to - from));
        if (to == units.size())
            break;
        if (sep == 0)
            sep = units[to];
        else if (units[to] != sep)
            return false;
        from = to + 1;
    }
    if (parts) {
        *parts = std::move(found);
        *rendering = lead;
        *separator = sep == 0 ? u'\\' : sep;
    }
    return true;
}

}  // namespace

TavroURL::TavroURL(WideString const& component, int32_t rendering) : m_rendering(rendering) {
    std::u16string const& units = component.units();
    if ((rendering != kNetwork && rendering != kRooted && rendering != kRelative) ||
        !ValidComponent(units, 0, units.size()) || units.size() > kMaxPathUnits)
        throw exception::InvalidArgument(__LINE__, __FILE__);
    m_components.push_back(component);
    Render();
}

bool TavroURL::isValidPath(WideString const& text) {
    return Split(text, nullptr, nullptr, nullptr);
}

TavroURL TavroURL::parse(WideString const& text) {
    TavroURL url;
    if (!Split(text, &url.m_components, &url.m_rendering, &url.m_separator))
        throw exception::InvalidArgument(__LINE__, __FILE__);
    url.Render();
    return url;
}

TavroURL& TavroURL::extend(char16_t separator, TavroURL const& more) {
    if (!IsSeparator(separator) || m_components.size() + more.m_components.size() > kMaxComponents ||
        m_text.size() + more.m_text.size() + 1 > kMaxPathUnits)
        throw exception::InvalidArgument(__LINE__, __FILE__);
    m_separator = separator;
    m_components.insert(m_components.end(), more.m_components.begin(), more.m_components.end());
    Render();
    return *this;
}

TavroURL TavroURL::tail(std::size_t from) const {
    TavroURL rest;
    rest.m_separator = m_separator;
    if (from < m_components.size())
        rest.m_components.assign(m_components.begin() + static_cast<std::ptrdiff_t>(from), m_components.end());
    rest.Render();
    return rest;
}

void TavroURL::Render() {
    std::u16string text;
    if (m_rendering == kNetwork)
        text.assign(2, m_separator);
    else if (m_rendering == kRooted)
        text.assign(1, m_separator);
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        if (i > 0)
            text += m_separator;
        text += m_components[i].units();
    }
    m_text = WideString(std::move(text));
}

}  // namespace ql::vrq
