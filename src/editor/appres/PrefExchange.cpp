#include "editor/appres/PrefExchange.h"

#include <cstring>
#include <string>
#include <vector>

#include "context/app/ContextConfig.h"
#include "context/app/ZBContext.h"
#include "editor/appres/PrefCommit.h"
#include "editor/appres/PrefRows.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/PrefExchange";
constexpr int32_t kPrefValues = 1;
constexpr int32_t kConfigPairs = 2;
constexpr int32_t kConfigPairsToo = 3;
constexpr int32_t kContextNameToken = 481;
constexpr uintptr_t kUnsetWord = 0xFFFFFFFFu;
constexpr char kHostKeysAllowed[] = "RTTarget.HostConfigKeysAllowed";

int32_t BigWord(uint8_t const* p) {
    return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

void PutWord(std::vector<uint8_t>& out, int32_t v) {
    auto const u = static_cast<uint32_t>(v);
    out.insert(out.end(), {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)});
}

void SetWord(std::vector<uint8_t>& out, size_t at, int32_t v) {
    auto const u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(u >> (24 - 8 * i));
}

bool IsUnset(PrefRow const& row, void const* field) {
    if (row.type == kPrefLong)
        return static_cast<uint32_t>(*static_cast<int32_t const*>(field)) == kUnsetWord;
    return reinterpret_cast<uintptr_t>(*static_cast<void* const*>(field)) == kUnsetWord;
}

// The strings of a list (as many of its count as its handle holds).
void ListStrings(CPStrHandle list, int32_t* count, int32_t* bytes) {
    *count = 0;
    *bytes = 0;
    int32_t const size = DSGetHandleSize(reinterpret_cast<UHandle>(list)) - 4;
    unsigned char const* const str = (*list)->str;
    while (*count < (*list)->cnt && *bytes < size && *bytes + 1 + str[*bytes] <= size) {
        *bytes += 1 + str[*bytes];
        ++*count;
    }
}

// S, then the flattened value.
void PutValue(std::vector<uint8_t>& out, PrefRow const& row, void const* field) {
    switch (row.type) {
    case kPrefLong:
        PutWord(out, 4);
        PutWord(out, *static_cast<int32_t const*>(field));
        return;
    case kPrefStrList: {
        CPStrHandle const list = *static_cast<CPStrHandle const*>(field);
        if (!list || !*list) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "FlattenCPStrHandle: invalid data pointer or CPStrHandle";
            PutWord(out, 4);
            PutWord(out, 0);
            return;
        }
        int32_t count = 0;
        int32_t bytes = 0;
        ListStrings(list, &count, &bytes);
        PutWord(out, 8 + bytes);
        PutWord(out, bytes);
        PutWord(out, count);
        out.insert(out.end(), (*list)->str, (*list)->str + bytes);
        return;
    }
    default: {
        Path_t** const path = *static_cast<Path_t** const*>(field);
        int32_t const size = path ? FFlattenPath(path, nullptr) : 0;
        PutWord(out, size);
        if (size > 0) {
            size_t const at = out.size();
            out.resize(at + size_t(size));
            FFlattenPath(path, out.data() + at);
        }
        return;
    }
    }
}

// Reads inside the bytes it was given and no further.
struct Cursor {
    uint8_t const* at;
    int32_t left;

    bool Word(int32_t* v) {
        if (left < 4)
            return false;
        *v = BigWord(at);
        at += 4;
        left -= 4;
        return true;
    }
    bool Take(int32_t n, uint8_t const** bytes) {
        if (n < 0 || n > left)
            return false;
        *bytes = at;
        at += n;
        left -= n;
        return true;
    }
    bool String(std::string* s) {
        int32_t n = 0;
        uint8_t const* bytes = nullptr;
        if (!Word(&n) || !Take(n, &bytes))
            return false;
        s->assign(reinterpret_cast<char const*>(bytes), size_t(n));
        return true;
    }
};

struct Field {
    uint8_t const* data = nullptr;
    int32_t size = 0;
};

struct Entry {
    PrefRow const* row;
    Field value;
    Field def;
};

struct Section {
    int32_t kind = 0;
    std::vector<Entry> entries;
    std::string name;
    std::vector<std::pair<std::string, std::string>> pairs;
};

// A list field: B, the count and the count's Pascal strings inside B.
bool ListFits(Field const& f) {
    if (f.size < 5)
        return true;
    if (f.size < 8)
        return false;
    int32_t const bytes = BigWord(f.data);
    int32_t const count = BigWord(f.data + 4);
    if (bytes < 0 || count < 0 || bytes > f.size - 8)
        return false;
    uint8_t const* const str = f.data + 8;
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (at >= bytes || at + 1 + str[at] > bytes)
            return false;
        at += 1 + str[at];
    }
    return true;
}

bool PathFits(Field const& f) {
    Path_t** path = nullptr;
    int32_t const used = FUnFlattenPathFromBuffer(f.data, &path, f.size);
    FDestroyPath(&path);
    return used > 0 && used <= f.size;
}

bool ReadField(Cursor& c, int32_t type, Field* f) {
    if (!c.Word(&f->size) || !c.Take(f->size, &f->data))
        return false;
    if (f->size == 0)
        return true;
    switch (type) {
    case kPrefLong:
        return f->size == 4;
    case kPrefStrList:
        return ListFits(*f);
    default:
        return PathFits(*f);
    }
}

bool ReadValues(Cursor& c, int32_t items, int32_t dataSize, Section* s) {
    uint8_t const* data = nullptr;
    if (!c.Take(dataSize, &data))
        return false;
    Cursor in{data, dataSize};
    for (int32_t i = 0; i < items; ++i) {
        int32_t token = 0;
        if (!in.Word(&token))
            return false;
        PrefRow const* const row = FindPrefRow(token);
        if (!row) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "IndexToPref: Unsupported tokenIndex.";
            break;
        }
        Entry e{row, {}, {}};
        if (!ReadField(in, row->type, &e.value) || !ReadField(in, row->type, &e.def))
            return false;
        s->entries.push_back(e);
    }
    if (in.left != 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "RTEmbConnection::FinishSetCfgInfo: extraSz != bytesRead";
    int32_t nameSize = 0;
    uint8_t const* name = nullptr;
    if (!c.Word(&nameSize) || !c.Take(nameSize, &name))
        return false;
    Cursor named{name, nameSize};
    return named.String(&s->name) && named.left == 0;
}

bool ReadPairs(Cursor& c, int32_t items, int32_t dataSize, Section* s) {
    DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "N KeyVal = " << items;
    uint8_t const* data = nullptr;
    if (!c.Take(dataSize, &data))
        return false;
    Cursor in{data, dataSize};
    for (int32_t i = 0; i < items; ++i) {
        std::pair<std::string, std::string> pair;
        if (!in.String(&pair.first) || !in.String(&pair.second))
            return false;
        s->pairs.push_back(std::move(pair));
    }
    return true;
}

// The sections up to the first of another kind; false for a record that
// does not fit its bytes.
bool ReadSections(uint8_t const* body, int32_t size, std::vector<Section>* sections) {
    Cursor c{body, size};
    int32_t count = 0;
    if (!c.Word(&count) || count < 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        Section s;
        int32_t items = 0;
        int32_t dataSize = 0;
        if (!c.Word(&s.kind) || !c.Word(&items) || !c.Word(&dataSize))
            return false;
        bool fits = true;
        if (s.kind == kPrefValues)
            fits = ReadValues(c, items, dataSize, &s);
        else if (s.kind == kConfigPairs || s.kind == kConfigPairsToo)
            fits = ReadPairs(c, items, dataSize, &s);
        else
            break;
        if (!fits)
            return false;
        sections->push_back(std::move(s));
    }
    return true;
}

MgErr SetList(Field const& f, CPStrHandle* list) {
    int32_t const bytes = f.size < 5 ? 0 : BigWord(f.data);
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(list), uint32_t(4 + bytes)))
        return err;
    (**list)->cnt = f.size < 5 ? 0 : BigWord(f.data + 4);
    if (bytes > 0)
        std::memcpy((**list)->str, f.data + 8, size_t(bytes));
    return mgNoErr;
}

MgErr SetField(PrefRow const& row, Field const& f, void* dest) {
    if (f.size == 0)
        return mgNoErr;
    switch (row.type) {
    case kPrefLong:
        *static_cast<int32_t*>(dest) = BigWord(f.data);
        return mgNoErr;
    case kPrefStrList:
        return SetList(f, static_cast<CPStrHandle*>(dest));
    default: {
        Path_t** path = nullptr;
        if (FUnFlattenPathFromBuffer(f.data, &path, f.size) > f.size || !path)
            return mFullErr;
        auto const old = static_cast<Path_t***>(dest);
        FDestroyPath(old);
        *old = path;
        return mgNoErr;
    }
    }
}

void Note(MgErr* first, MgErr err) {
    if (!*first)
        *first = err;
}

MgErr WriteString(ZBContext* context, unsigned char const* key, std::string const& value, int32_t inMemory) {
    LStrHandle text = nullptr;
    if (!value.empty() && LStrFromPtr(&text, int32_t(value.size()), value.data()) != mgNoErr)
        return mFullErr;
    MgErr const err = context->CfgWrite(kCfgLStr, key, text, inMemory);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return err;
}

MgErr ApplyValues(ZBContext* context, Section const& s) {
    ContextConfig& config = context->Config();
    SavePrefs(config);
    MgErr first = mgNoErr;
    std::vector<int32_t> read;
    for (Entry const& e : s.entries) {
        Note(&first, SetField(*e.row, e.value, PrefValue(*e.row, config)));
        Note(&first, SetField(*e.row, e.def, PrefDefault(*e.row)));
        if (e.value.size > 0)
            read.push_back(e.row->token);
    }
    KeepUnreadPrefs(read);
    Note(&first, CommitPrefs(context));
    if (!s.name.empty()) {
        unsigned char key[256];
        ConstPStr const name = CfgToken(kContextNameToken);
        std::memcpy(key, name, size_t(name[0]) + 1);
        if (key[0])
            Note(&first, WriteString(context, key, s.name, 0));
        if (s.name.size() <= 255) {
            unsigned char pname[256];
            pname[0] = static_cast<unsigned char>(s.name.size());
            std::memcpy(pname + 1, s.name.data(), s.name.size());
            Note(&first, context->SetName(pname));
        }
    }
    return first;
}

// A key the preference rows are kept under.
bool IsPrefKey(std::string const& key) {
    for (PrefRow const& row : PrefRows()) {
        ConstPStr const name = CfgToken(row.keyToken);
        if (name[0] && std::string_view(reinterpret_cast<char const*>(name + 1), name[0]) == key)
            return true;
    }
    return false;
}

MgErr ApplyPairs(ZBContext* context, Section const& s) {
    MgErr first = mgNoErr;
    bool const anyKey = CfgGetBool(kHostKeysAllowed, false);
    for (auto const& [key, value] : s.pairs) {
        if (key.size() > 255 || (!anyKey && !IsPrefKey(key))) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Refused configuration key of the host: " << key.c_str();
            continue;
        }
        unsigned char pkey[256];
        pkey[0] = static_cast<unsigned char>(key.size());
        std::memcpy(pkey + 1, key.data(), key.size());
        Note(&first, WriteString(context, pkey, value, 1));
    }
    return first;
}

}  // namespace

MgErr BuildPrefsBlock(ContextConfig& config, UHandle* block) {
    std::vector<uint8_t> out;
    PutWord(out, kPrefValues);
    PutWord(out, 0);
    PutWord(out, 0);
    int32_t items = 0;
    for (PrefRow const& row : PrefRows()) {
        void const* const value = PrefValue(row, config);
        if (IsUnset(row, value))
            continue;
        ++items;
        PutWord(out, row.token);
        PutValue(out, row, value);
        PutValue(out, row, PrefDefault(row));
    }
    SetWord(out, 4, items);
    SetWord(out, 8, static_cast<int32_t>(out.size() - 12));
    return DSNewHandleFromPtr(out.data(), block, static_cast<uint32_t>(out.size()));
}

MgErr ReadPrefRecord(ZBContext* context, uint8_t const* body, int32_t size) {
    std::vector<Section> sections;
    if (!body || size < 0 || !ReadSections(body, size, &sections))
        return kBadPrefRecord;
    if (!context)
        return sections.empty() ? MgErr{mgNoErr} : MgErr{mgArgErr};
    MgErr first = mgNoErr;
    for (Section const& s : sections)
        Note(&first, s.kind == kPrefValues ? ApplyValues(context, s) : ApplyPairs(context, s));
    return first;
}
