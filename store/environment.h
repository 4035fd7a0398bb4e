#pragma once

// What an indexed file takes from the world around it: the file system's
// type, the clock, the layout version it writes, and the points at which a
// test steps in. The defaults are the real ones; a test passes its own to the
// file it makes.

#include <ctime>
#include <functional>
#include <string>

#include "store/layout_version.h"
#include "store/network_share.h"

namespace burs::store {

// Called with a file's path.
using FileHook = std::function<void(const std::string& path)>;

struct Environment {
  // The type of the file system holding a directory (network_share.h);
  // empty: statfs.
  FileSystemProbe file_system;
  // The moment now, for the journal's entries and the name of a rescued
  // copy; empty: the system's clock.
  std::function<std::time_t()> clock;
  // Called after the check of an open.
  FileHook after_check;
  // Called before the look, ahead of each change, whether the name still
  // leads to the file that is open.
  FileHook before_change;
  // The layout version that new files are made in and that an open for
  // writing brings a file up to; a file of a later one is refused.
  int layout_version = kLayoutVersion;

  std::time_t now() const { return clock ? clock() : std::time(nullptr); }
};

// The moment `t` as local time with its offset from UTC:
// 2026-12-19T08:30:05+03:00.
std::string local_time_text(std::time_t t);

}  // namespace burs::store
