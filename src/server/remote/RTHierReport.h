// The hierarchy report's tail (1121): a byte count, then the report of the
// connection's context.
#pragma once

void InstallRTHierReport();
