#include "server/web/WebSocketCalls.h"

WebSocketCalls& GetWebSocketCalls() {
    static WebSocketCalls calls;
    return calls;
}
