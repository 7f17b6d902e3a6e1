#include "server/cintf/CIntMessage.h"

#include <cstring>

#include "server/vis/headless/HeadlessStubs.h"

void CIntFinishMessage(MgErr result, unsigned char* message, unsigned char* errText) {
    if (!result || !errText)
        return;
    if (message[0] == 0)
        GetErrorCodeText(result, message);
    std::memcpy(errText, message + 1, message[0]);
    errText[message[0]] = 0;
}
