// The linker's part in posted procedures: a watcher on the link object of a
// data space's VI, so that a record posted for a VI that was closed in the
// meantime is dropped, and the look-up of a VI by name with its flag word 5.
#pragma once

void InstallPostedProcWatch();
