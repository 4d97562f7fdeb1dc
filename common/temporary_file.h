// The temporary file: each program's address file, made anew and held under
// a lock, so that two runs in one directory keep out of each other's way.
#pragma once

namespace street {

// Each program keeps its address records in one temporary file of a fixed
// name in the current directory. A run holds that file under an exclusive
// lock from the moment it makes it until it removes it or ends, so that a
// second run in the same directory can tell that the file is in use and
// leave it alone. A file that no live run holds was left by a run that has
// ended: it is stale, and is removed as any earlier file was.

enum class TakeResult {
  taken,  // made anew, empty, and held by this run
  inUse,  // another live run holds it; it was not touched
  failed  // nothing could be made (a directory of that name, a directory
          // that takes no new file); the caller's own open then fails
};

// Removes a stale file of that name (a link or other entry that is not a
// regular file is removed as well, never followed), then makes the file
// anew and takes its lock. Where the file system has no locks the new file
// is used without one, as before.
TakeResult TakeTemporaryFile(const char* name);

// Removes the file when this run holds it, or when no live run does; one
// that another live run holds is left as it is. Only system calls, so that
// a signal handler may call it.
void RemoveTemporaryFile(const char* name);

}  // namespace street
