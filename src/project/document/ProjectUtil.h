// Small services shared by project documents, properties and libraries:
// path text of project files, provider folders, item adapters, busy
// sections.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "platform/VRQGuid.h"
#include "platform/VRQText.h"
#include "project/document/ProjectInterfaces.h"
#include "project/document/ProjectStringHell.h"

namespace ProjectUtil {

// Paths in project files are platform-independent text ("/"-separated).
MgErr PathToPlatformIndependentText(Path_t** path, ql::vrq::WideString* out);
MgErr PlatformIndependentTextToPath(ql::vrq::WideString const& text, Path_t*** out);
MgErr PathHolderToText(CProjectPathHell& holder, ql::vrq::WideString* out);

// The resource folder's "Framework", its "Providers" and their "Icons",
// each computed on first use.
MgErr GetFrameworkPath(ql::vrq::WideString* out);
MgErr GetProviderPath(ql::vrq::WideString* out);
MgErr GetProviderPathAsPath(Path_t** path);
ql::vrq::WideString GetIconPath();

HRESULT GetItemLabel(IzbProjectDataItem* item, CProjectStringHell* out);
HRESULT GetItemURL(IzbProjectDataItem* item, CProjectStringHell* out);
HRESULT GetItemClass(IzbProjectDataItem* item, CProjectStringHell* out);
HRESULT GetItemClassGUID(IzbProjectDataItem* item, ql::vrq::Guid* out);
ql::vrq::Guid GetItemID(IzbProjectDataItem* item);

// A new system string of the path's text (null for a value that is no path).
HRESULT PathToSystemString(Path_t** path, char16_t** out);
// An empty path leaves the holder with the fallback text and no path.
void SetPathHolder(Path_t** path, char const* fallback, CProjectPathHell* holder);
// The engine keeps no debug options for projects: always 0.
int32_t CheckDbgProjectOption(int32_t mask);

}  // namespace ProjectUtil

// Counts nested busy sections; when the outermost ends it records the time
// and its line.
class CStillBusy {
public:
    explicit CStillBusy(int32_t line);
    ~CStillBusy();
    CStillBusy(CStillBusy const&) = delete;
    CStillBusy& operator=(CStillBusy const&) = delete;

    static int32_t s_busyCt;
    static uint32_t s_timeLastNotBusy;
    static int32_t s_lastLineNum;

private:
    int32_t m_line;
};

extern "C" {
// The path's last name as a C string in buf (256 bytes); FNamePtr's result.
MgErr PathLeafToCStr(Path_t** path, char* buf);
int32_t CreateAppBuildConfigFileWrapper(void);
}
