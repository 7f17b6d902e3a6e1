#include "project/aliases/DefaultMachineAliases.h"

#include <memory>
#include <mutex>

#include "project/aliases/AliasFile.h"

namespace {

std::mutex s_mutex;
std::unique_ptr<MachineAliases> s_table;
int32_t s_references = 0;

MachineAliases* MadeLocked(ZBContext* context) {
    if (s_table)
        return s_table.get();
    Path_t** path = FEmptyPath(nullptr);
    if (!path)
        return nullptr;
    if (GetAliasFilePath(context, path) == mgNoErr)
        s_table = std::make_unique<MachineAliases>(path);
    FDestroyPath(&path);
    s_references = 0;
    return s_table.get();
}

}  // namespace

MachineAliases* AcquireDefaultMachineAliases(ZBContext* context) {
    std::lock_guard<std::mutex> lock(s_mutex);
    MachineAliases* const table = MadeLocked(context);
    if (table)
        ++s_references;
    return table;
}

void ReleaseDefaultMachineAliases() {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_references > 0 && --s_references == 0)
        s_table.reset();
}

MgErr WithDefaultMachineAliases(ZBContext* context, std::function<MgErr(MachineAliases&)> const& op) {
    std::lock_guard<std::mutex> lock(s_mutex);
    MachineAliases* const table = MadeLocked(context);
    return table ? op(*table) : MgErr{fnfErr};
}

void DisposeDefaultMachineAliases() {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_table.reset();
    s_references = 0;
}
