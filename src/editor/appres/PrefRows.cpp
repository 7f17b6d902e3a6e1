#include "editor/appres/PrefRows.h"

#include "context/app/ContextConfig.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

#define ZB_CTX(token, type, key, field)                                                          \
    PrefRow {                                                                                    \
        token, type, key, PrefRecord::Context, nullptr, [](ContextConfig& c) -> void* { return &c.field; } \
    }
#define ZB_SET(token, type, key, field)                                                          \
    PrefRow {                                                                                    \
        token, type, key, PrefRecord::Settings, [](zbConfigRec& r) -> void* { return &r.field; }, nullptr \
    }

PrefRow const kRows[] = {
    ZB_CTX(206, kPrefLong, 178, tcpServerEnabled),
    ZB_CTX(207, kPrefLong, 179, tcpPort),
    ZB_CTX(209, kPrefLong, 183, viCallsEnabled),
    ZB_CTX(210, kPrefLong, 184, viPropertiesEnabled),
    ZB_CTX(212, kPrefLong, 186, controlPropertiesEnabled),
    ZB_CTX(211, kPrefLong, 185, appPropertiesEnabled),
    ZB_CTX(214, kPrefStrList, 181, tcpAccess),
    ZB_CTX(220, kPrefLong, 180, paranoid),
    ZB_CTX(222, kPrefStrList, 182, viAccess),
    ZB_SET(229, kPrefLong, 208, webServerEnabled),
    ZB_SET(230, kPrefPath, 211, webServerRootPath),
    ZB_SET(231, kPrefLong, 212, webServerPort),
    ZB_SET(233, kPrefLong, 213, webServerTimeout),
    ZB_SET(235, kPrefLong, 209, webServerLogEnabled),
    ZB_SET(236, kPrefPath, 210, webServerLogPath),
    ZB_SET(238, kPrefStrList, 214, webServerAccess),
    ZB_SET(246, kPrefStrList, 215, webServerVIAccess),
    ZB_SET(254, kPrefStrList, 240, targetAccess),
    ZB_SET(263, kPrefPath, 242, startupAppPath),
    ZB_SET(264, kPrefLong, 243, startupAppEnabled),
    ZB_SET(265, kPrefPath, 244, targetSecondPath),
    ZB_SET(266, kPrefLong, 245, token245),
    ZB_SET(192, kPrefLong, 192, instrumentIOSwitch),
};

#undef ZB_CTX
#undef ZB_SET

}  // namespace

std::span<PrefRow const> PrefRows() {
    return kRows;
}

PrefRow const* FindPrefRow(int32_t token) {
    for (PrefRow const& row : kRows) {
        if (row.token == token)
            return &row;
    }
    return nullptr;
}

int32_t IndexToType(int32_t token) {
    if (PrefRow const* row = FindPrefRow(token))
        return row->type;
    DebugStream("editor/PrefRows", __LINE__, _rcsid_, kDWarn) << "IndexToType: Unsupported tokenIndex.";
    return 0;
}

void* PrefValue(PrefRow const& row, ContextConfig& config) {
    return row.record == PrefRecord::Context ? row.contextField(config) : row.settingsField(gZBConfigSettings);
}

void* PrefDefault(PrefRow const& row) {
    return row.record == PrefRecord::Context ? row.contextField(gContextConfigDefaults)
                                             : row.settingsField(gZBConfigDefaults);
}
