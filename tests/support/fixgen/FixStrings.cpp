#include "FixStrings.h"

FixBytes FixVers(uint32_t word, int32_t language, std::string const& name) {
    FixWriter w;
    w.U32(word).U16(uint32_t(language)).PStr(name);
    return w.Take();
}

FixBytes FixStrList(std::vector<std::string> const& items) {
    FixWriter w;
    w.U16(uint32_t(items.size()));
    for (std::string const& s : items)
        w.PStr(s);
    return w.Take();
}

FixBytes FixStr(std::string const& text) {
    FixWriter w;
    w.PStr(text);
    return w.Take();
}

FixBytes FixExtList(std::vector<std::pair<std::string, uint32_t>> const& entries) {
    FixWriter w;
    w.U32(uint32_t(entries.size()));
    for (auto const& [ext, type] : entries) {
        uint8_t name[4] = {};
        for (size_t i = 0; i < ext.size() && i < 3; ++i)
            name[i] = uint8_t(ext[i]);
        w.U32(0).U32(type).Raw(name, sizeof name);
    }
    return w.Take();
}
