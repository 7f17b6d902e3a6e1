// The linker's settings, read from the configuration by InitLinker.
#pragma once

// "ReportMovingVIs", default true.
extern bool gReportMovingVIs;
// "RelaxQualifiedNameMatching", default false; the file locators read it.
extern bool gRelaxQualifiedNameMatching;
