// The text of persistent item paths: "/" then one segment per item below
// the root, each a label with "/" written "\/" (and a backslash that ends
// the label or stands before "/" or "\" written "\\"), or for a label that
// siblings share the query form "Item[@Label='l' and @Type='t']".
#pragma once

#include <vector>

#include "platform/VRQText.h"

ql::vrq::WideString EscapePathLabel(ql::vrq::WideString const& label);
// Labels that hold "'" cannot be quoted and stay in plain form.
ql::vrq::WideString MakePathSegment(ql::vrq::WideString const& label, ql::vrq::WideString const& type, bool unique);
// The unescaped segments; a leading "/" is optional, "" and "/" give none.
std::vector<ql::vrq::WideString> SplitPersistentPath(ql::vrq::WideString const& path);
// True for a segment of exactly the query form; the type is empty when the
// segment names none.
bool ParsePathQuery(ql::vrq::WideString const& segment, ql::vrq::WideString* label, ql::vrq::WideString* type);
