// The debugger's part of a run: the panel tests at the start and at the end
// of a run, the stop at a node and the highlight entry of an element. Until
// the debugging hooks are built, no panel needs service, no element stops at
// a node, and only the highlight entries of an existing table are found.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

// 0.
int32_t RunStartPanelTest(DSHeader* ds);
// 1 when nothing is to be done, 0 when the panel must be serviced first: 1.
int32_t RunEndPanelTest(DSHeader* ds);
// Nonzero when the element must stop at the node: 0.
int32_t SingleNodeExec(QElement* element, int32_t when, int32_t a, int32_t b, int32_t node, int32_t next);
// The element's three words of the data space's highlight table (the next
// index, the node and tag words); null without a table or for an index past
// the clone elements.
uint32_t* HiliteEntry(QElement* element);
