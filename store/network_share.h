#pragma once

// Where files are never written: a working directory on a network share.

#include <functional>
#include <string>
#include <string_view>

#include "records/status.h"

namespace burs::store {

// The type of the file system holding a directory, as statfs gives it; an
// empty probe is statfs itself (tests pass their own).
using FileSystemProbe = std::function<long(const std::string& dir)>;
// The name of the network file system that holds `path` ("NFS", "SMB",
// "SSHFS" for a share mounted through FUSE), or none for a file system of
// this computer.
const char* network_share_of(const std::string& path, const FileSystemProbe& probe = {});
// The network share mounted through FUSE that holds the absolute, resolved
// `real_path` by the mount table `mountinfo` (as /proc/self/mountinfo
// gives it): the mount point nearest above it decides; none when its type is
// not one of the known network ones.
const char* fuse_network_share(std::string_view mountinfo, const std::string& real_path);
// A file on a network share is never written: the journal's shared memory
// and the program's lock reach no other computer, and two computers writing
// one file could break it. Readers are let be.
Status writable_here(const std::string& path, const std::string& shown, const FileSystemProbe& probe = {});

}  // namespace burs::store
