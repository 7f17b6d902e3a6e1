// Taking a record out of every unit that may still list it.
#pragma once

struct RelaunchData;

// Withdraws the record from the units a wait on several left it parked on,
// without waking it. Called before the record is reset or freed, without
// holding its lock.
void WithdrawFromUnits(RelaunchData* record);
