#pragma once

// The main event procedure's archive listing and member test, over the
// archive services.
void InstallArchiveDocumentServices();
