// Tables of procedures (the services one layer installs into another, each
// reached through its getter) as they were when the object was made, put
// back when it goes.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace saved_tables {

template <auto&... getters>
class SavedTables {
public:
    SavedTables() : m_saved(getters()...) {}
    ~SavedTables() { Restore(std::index_sequence_for<decltype(getters)...>()); }
    SavedTables(SavedTables const&) = delete;
    SavedTables& operator=(SavedTables const&) = delete;

private:
    template <std::size_t... i>
    void Restore(std::index_sequence<i...>) {
        ((getters() = std::get<i>(m_saved)), ...);
    }

    std::tuple<std::remove_reference_t<decltype(getters())>...> m_saved;
};

}  // namespace saved_tables
