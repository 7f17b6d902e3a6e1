// Where the parameter area of an outgoing front-panel message keeps what
// its packet is built from, for the messages whose parameters are more than
// header words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "server/net/FPMsgInfo.h"

// A Pascal string kept in the parameter area from the word index on.
inline unsigned char* FPMsgText(FPMsgInfo& msg, int32_t word) {
    return reinterpret_cast<unsigned char*>(&msg.params[word]);
}
inline unsigned char const* FPMsgText(FPMsgInfo const& msg, int32_t word) {
    return reinterpret_cast<unsigned char const*>(&msg.params[word]);
}
// Stores a Pascal string (null: empty) at byte offset at of the text area
// starting at word; it always fits, the area holding two full strings.
void FPMsgSetText(FPMsgInfo& msg, int32_t word, size_t at, unsigned char const* text);

// One- and two-button alerts (43, 44): the alert's three words, its pending
// reference (FPAsyncRef*), the message text (a handle of a long string's
// characters, owned by the message; null for none), then the first and the
// second button texts as Pascal strings of 256 bytes each.
enum FPAlertParam : int32_t {
    kFPAlertWordA = 0,
    kFPAlertWordB = 1,
    kFPAlertWordC = 2,
    kFPAlertAsyncRef = 3,
    kFPAlertText = 4,
    kFPAlertButtons = 5
};
inline constexpr size_t kFPAlertButtonBytes = 256;
static_assert((kFPMsgInfoParamWords - kFPAlertButtons) * 4 >= 2 * kFPAlertButtonBytes);
