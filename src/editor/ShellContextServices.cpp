#include "editor/ShellContextServices.h"

#include <atomic>
#include <new>

#include "context/app/ContextServices.h"
#include "context/dirchain/ShellServices.h"
#include "editor/TagDataTable.h"
#include "linker/LinkerServices.h"

namespace {

std::atomic<int32_t> s_namedActionCalls{0};

}  // namespace

MgErr CloseContextVIs(ZBContext* context, int32_t, int32_t, int32_t, int32_t, int32_t) {
    const bool started = LinkObj::StartCloseOp(1, 0, 0) == mgNoErr;
    CleanUpTestSet(0, 0, context);
    if (started)
        LinkObj::FinishCloseOp(0);
    return mgNoErr;
}

MgErr ExecuteNamedAction(void const*, char const*, ZbVariant*, ZbVariant**, int32_t) {
    ++s_namedActionCalls;
    return mgNoErr;
}

int32_t ExecuteNamedActionCalls() {
    return s_namedActionCalls.load();
}

void InstallShellContextServices() {
    ContextServices& s = GetContextServices();
    s.closeContextVIs = CloseContextVIs;
    s.newTagDataTable = [] { return new (std::nothrow) TagDataTable; };
    s.deleteTagDataTable = [](TagDataTable* table) { delete table; };
    s.setTagDataElement = [](TagDataTable* table, LStr** name, ZbVariant const* value) {
        int32_t const tag = 0;
        return table->SetElement(name, &tag, value, nullptr);
    };
    s.getTagDataElement = [](TagDataTable* table, LStr** name, int32_t* found, ZbVariant** value) {
        return table->GetElement(name, found, nullptr, value);
    };
    s.deleteTagDataElement = [](TagDataTable* table, LStr** name) {
        return table->DeleteElement(name, nullptr, nullptr);
    };
    s.clearTagDataTable = [](TagDataTable* table) { return table->Clear(); };
    GetShellServices().executeNamedAction = [](char const* name, ZbVariant* input, ZbVariant** output,
                                               int32_t flags) { return ExecuteNamedAction(nullptr, name, input, output, flags); };
}
