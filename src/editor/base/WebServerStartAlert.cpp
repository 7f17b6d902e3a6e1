/*
 * Builds the alert text from resource strings and hands it to the installed alert service; with no
 * service the text is dropped. A missing resource file or item gives an empty piece, not an error.
 */
#include "editor/base/WebServerStartAlert.h"

#include <string>

#include "context/dirchain/ShellServices.h"
#include "editor/base/MainEventServices.h"
#include "manager/resfile/ResourceManager.h"

namespace {

constexpr MgErr kPortInUse = 60;

std::string AlertItem(int32_t item) {
    RsrcFile_t* const file = ShellAppResFile();
    unsigned char text[256] = {};
    if (!file || RGetIndString(file, text, kWebServerAlertList, item) != mgNoErr)
        return {};
    // Byte 0 holds the length and the characters start at byte 1.
    return std::string(reinterpret_cast<char const*>(text + 1), text[0]);
}

}  // namespace

void FailedToStartWebServerDialog(MgErr err) {
    if (err == mgNoErr)
        return;
    std::string message = AlertItem(1);
    if (err == kPortInUse)
        message += " " + AlertItem(2);
    // The error's text would follow; this target keeps none.
    message += "\n\n";
    // Of the two newlines added above, one is taken off again and one stays.
    if (!message.empty() && message.back() == '\n')
        message.pop_back();
    unsigned char text[256];
    // One length byte can state at most 255, so a longer message is cut.
    text[0] = static_cast<unsigned char>(message.size() < 255 ? message.size() : 255);
    message.copy(reinterpret_cast<char*>(text + 1), text[0]);
    if (auto const alert = GetMainEventServices().oneButtonAlert)
        alert(text);
}
