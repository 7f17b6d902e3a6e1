#include "server/vis/app/AppGlobalData.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "data/variant/ZbVariant.h"

namespace {

struct Entry {
    std::string name;
    std::unique_ptr<ZbVariant> value;
};

std::vector<Entry>& Store() {
    static std::vector<Entry> store;
    return store;
}

std::string NameOf(LStrHandle name) {
    if (!name || !*name)
        return {};
    return std::string(reinterpret_cast<char const*>((*name)->str), static_cast<std::size_t>((*name)->cnt));
}

Entry* Find(std::string const& name) {
    for (Entry& e : Store())
        if (e.name == name)
            return &e;
    return nullptr;
}

}  // namespace

MgErr GlobalDataSet(LStrHandle name, ZbVariant const* value) {
    try {
        auto copy = value ? std::make_unique<ZbVariant>(*value) : std::make_unique<ZbVariant>();
        std::string key = NameOf(name);
        if (Entry* e = Find(key)) {
            e->value = std::move(copy);
            return mgNoErr;
        }
        Store().push_back(Entry{std::move(key), std::move(copy)});
        return mgNoErr;
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

MgErr GlobalDataGet(LStrHandle name, ZbVariant** out, bool* found) {
    Entry const* const e = Find(NameOf(name));
    if (found)
        *found = e != nullptr;
    if (!out)
        return mgNoErr;
    if (!*out && !(*out = NewZbVariant()))
        return mFullErr;
    return e ? (*out)->CopyFrom(e->value.get(), 0) : (*out)->ClearContents(0);
}

MgErr GlobalDataFree(LStrHandle name) {
    std::vector<Entry>& store = Store();
    std::string const key = NameOf(name);
    for (auto it = store.begin(); it != store.end(); ++it) {
        if (it->name == key) {
            store.erase(it);
            return mgNoErr;
        }
    }
    return mgArgErr;
}

void GlobalDataFreeAll() {
    std::vector<Entry>& store = Store();
    while (!store.empty())
        store.pop_back();
}
