// The descriptors the C interface hands out: the live descriptor's address,
// or a flat copy at the current version that the interface keeps, made on
// first request and given again after. Built-in types are kept by
// descriptor until the interface stops; a VI reference's connector pane
// until the reference is closed. Any thread.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

// A built-in type (property and method parameter types), which stays alive
// for the engine's life; null for the null type.
void* CIntBuiltInTypeForm(TDR const& td, bool flat);
// The connector pane of a VI reference.
void* CIntPaneForm(uint32_t viRef, TDR const& pane, bool flat);
void CIntForgetPane(uint32_t viRef);
// Frees every flat copy.
void CIntTypeFormsClear();
