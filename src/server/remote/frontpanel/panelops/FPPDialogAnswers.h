// A client's answer to a dialog shown on its panel (kFPClientOneButtonAlertAck,
// kFPClientTwoButtonAlertAck): it finishes the dialog's pending reference,
// and only one the connection holds.
#pragma once

#include <cstdint>

class FPServerConnection;

// The dialog reference of the id in the connection's list gets the answer
// (non-zero for the first button), is taken out, finished and deleted: true.
// False, and nothing changed, when the connection holds no dialog of that id.
bool FPPFinishDialog(FPServerConnection* conn, uint32_t id, int32_t answer);
