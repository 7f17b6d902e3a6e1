// The allocation trackers of --track-leaks.
#pragma once

// Tracks the threads, mutexes, events and variants made from now on; the
// engine's shutdown writes the reports of those left ("Total ... Leaks = N."
// in the debug log, the list in "zbThreadLeaks.txt", "zbMutexLeaks.txt",
// "zbEventLeaks.txt" and "zbvariantleaks.txt" of the log folder) and disposes
// of the trackers. Before the managers start.
void InstallLeakTrackers();
