/*
 * Raises the process's nice value with setpriority and remembers the value it had, so turning the
 * setting off restores it. Failures are logged, report false and leave IsRaised as it was.
 */
#include "host/process_priority.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "framework/debug_log.h"

bool TProcessPriority::Apply(bool high) {
  // A repeated request for the current state does nothing.
  if (high == IsRaised) return true;
  if (high) {
    // -1 is a legal nice value, so only a -1 that also sets errno is a failure.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, 0);
    if (now == -1 && errno != 0) {
      Log().Write(std::string("WARNING: HighPriority: ") + std::strerror(errno));
      return false;
    }
    // A process that already runs higher than that keeps its priority.
    if (setpriority(PRIO_PROCESS, 0, std::min(now, RaisedNice)) != 0) {
      Log().Write(std::string("WARNING: HighPriority: ") + std::strerror(errno));
      return false;
    }
    NormalNice = now;
    IsRaised = true;
    return true;
  }
  if (setpriority(PRIO_PROCESS, 0, NormalNice) != 0) {
    Log().Write(std::string("WARNING: HighPriority: ") + std::strerror(errno));
    return false;
  }
  IsRaised = false;
  return true;
}
