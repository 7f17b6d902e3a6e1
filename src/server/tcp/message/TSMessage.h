// The VI server's messages: the 16-byte header (error, message id, unique
// id, body length, big-endian on the wire), the table of the 61 message
// kinds and the greeting's protocol-version negotiation.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

enum TSMessage : uint32_t {
    kTSClientSaysHeaveno = 0,
    kTSAppAttrVectorSend = 1,
    kTSVIAttrVectorSend = 2,
    kTSGetVIRefSend = 3,
    kTSCallSend = 4,
    kTSAppDoMethodSend = 5,
    kTSVIDoMethodSend = 6,
    kTSReleaseRef = 7,
    kTSClientBye = 8,
    kTSResetDownSend = 9,
    kTSServerSaysHeaveno = 10,
    kTSAppAttrVectorReturn = 11,
    kTSVIAttrVectorReturn = 12,
    kTSGetVIRefReturn = 13,
    kTSCallReturn = 14,
    kTSAppDoMethodReturn = 15,
    kTSVIDoMethodReturn = 16,
    kTSServerBye = 17,
    kTSErrorStopSend = 18,
    kTSResetDownReturn = 19,
    kTSGetObjRefSend = 20,
    kTSObjAttrVectorSend = 22,
    kTSObjDoMethodSend = 24,
    kTSCreateNewVISend = 26,
    kTSCreateNewVIObjSend = 28,
    kTSTypeCastObjSend = 30,
    kTSPingSend = 32,
    kTSPingReturn = 33,
    kTSReleaseObjRef = 34,
    kTSUnrecognizedMsgReturn = 35,
    kTSObjAttrVectorSendForPlugInObject = 36,
    kTSObjDoMethodSendForPlugInObject = 38,
    kTSProjAttrVectorSend = 40,
    kTSProjMethSend = 42,
    kTSTypeCastProjRefSend = 44,
    kTSTypeCastProjRefReturn = 45,
    kTSReleaseProjRef = 46,
    kTSZBTargetAttrVectorSend = 47,
    kTSZBTargetMethSend = 49,
    kTSTypeCastZBTargetRefSend = 51,
    kTSReleaseZBTargetRef = 53,
    kTSSecCredentialsSend = 54,
    kTSSecCredentialsReturn = 55,
    kTSVITypeCastObjSend = 56,
    kTSObjDoExternalMethodSend = 58,
    kTSReleaseZBAppRef = 60,
    kTSLastMessage = 60,
};

// The header in host order.
struct TSMessageHeader {
    int32_t error;
    uint32_t msgId;
    uint32_t uniqueId;
    uint32_t length;
};
inline constexpr uint32_t kTSHeaderSize = 16;

// The header from / to its 16 wire bytes.
TSMessageHeader TSDecodeHeader(unsigned char const* bytes);
void TSEncodeHeader(TSMessageHeader const& h, unsigned char* bytes);

// Direction and further marks of a table row.
enum : uint32_t {
    kTSMsgToClient = 0x1,
    kTSMsgVector = 0x2,
    kTSMsgVIVector = 0x4,
    kTSMsgToServer = 0x8,
};

struct TSMsgProp {
    char const* name;
    int32_t replyId;  // -1: no reply
    int32_t version;  // the protocol version that brought it
    uint32_t flags;
};
// 61 rows and a terminating row with a null name.
extern TSMsgProp const gMsgProp[kTSLastMessage + 2];

// The table's name; "unknown" above 60.
char const* TSMessageName(uint32_t id);
// The reply id of the row; -1 above 60.
int32_t TSMessageReplyId(uint32_t id);

// Results of CheckMessageValidity.
enum TSValidity : int32_t {
    kTSMsgValid = 0,
    kTSMsgShouldBeGreeting = 1,
    kTSMsgOutOfRange = 2,
    kTSMsgWrongDirection = 3,
};
// The check of a side whose messages travel in direction dirFlag
// (kTSMsgToServer for a server) and whose greeting is greetingId.
TSValidity TSCheckValidity(uint32_t id, bool greeted, uint32_t greetingId, uint32_t dirFlag);

inline constexpr int32_t kTSProtocolVersion = 11;
// The unique id of every greeting refusal and of a credentials refusal.
inline constexpr uint32_t kTSRefusalUniqueId = 11;

// Result codes of the protocol.
enum : MgErr {
    kTSNotYetAllowedErr = 63,
    kTSClosingErr = 66,
    kTSRefusedErr = 1032,
    kTSNoCommonVersionErr = 1037,
    kTSUnrecognizedMsgErr = 1091,
    kTSUnresponsiveErr = 1130,
    kTSCredentialsErr = 1379,
};

// What a greeting (its header's unique id and its body) asks for.
struct TSGreeting {
    bool wellFormed;              // the body holds what its version needs
    uint32_t clientVersion;
    int32_t negotiated;           // 0: no common version
    unsigned char const* credentials;  // inside the body; null when none
    uint32_t credentialsLength;
};
// A body of 1 to 3 bytes, or of a client above 8 without a whole long
// string after its version, is not well formed and negotiates 0.
TSGreeting TSNegotiateGreeting(uint32_t uniqueId, unsigned char const* body, uint32_t size);
// The error of a refused greeting: 1037 without a version, else 1032 for
// peers of 6 or less, else 1379.
MgErr TSGreetingRefusal(int32_t negotiated);
