// The readers of the replies a remote VI server sends this engine's client:
// the values of a property or method reply go back into the caller's
// parameter records. Every count, flag, id, size and type is checked against
// what the caller asked for and against the reply's body before a byte is
// written; a value lands only in a buffer laid out by the type it carries.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "server/tcp/message/TCPPacketInflateHelper.h"

class ConnInfo;
class ZBContext;
struct ZBObjParamRec;

// What a reply is read against: the message it answers, the peer's protocol
// version and the class of the object asked.
struct CliReplyRequest {
    uint32_t msgId = 0;
    int32_t peerVersion = 0;
    int32_t classId = 0;
    int32_t selector = 0;  // the method's; unused for properties
};

// A property reply: 1 for an empty reply or another count than n (errText
// emptied), 42 for any flag, id, size or type the caller did not ask for
// ("Bad returned property list" for another property path), else the
// unflattener's error. errText (256 bytes) gets the reply's text.
MgErr CliReadPropVector(TCPPacketInflateHelper& r, CliReplyRequest const& req, int32_t n, ZBObjParamRec* entries,
                        int32_t* errIndex, int32_t* entryErr, unsigned char* errText, ZBContext* context);
// A method reply: 0 for none, 1 for another count than n, else as above.
MgErr CliReadMethParams(TCPPacketInflateHelper& r, CliReplyRequest const& req, int32_t n, ZBObjParamRec* params,
                        unsigned char* errText, ZBContext* context);

// The same over the connection's current reply body, with its message id
// and peer version. A null errText is reported and refused (1).
MgErr CliRcvPropVector(int32_t peerVersion, int32_t classId, int32_t n, ZBObjParamRec* entries, int32_t* errIndex,
                       int32_t* entryErr, unsigned char* errText, ZBContext* context, ConnInfo* conn);
MgErr CliRcvMethParams(ZBContext* context, int32_t peerVersion, int32_t classId, int32_t n, ZBObjParamRec* params,
                       int32_t selector, unsigned char* errText, ConnInfo* conn);
