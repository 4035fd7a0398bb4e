#pragma once

// Who may read and write what the program makes: every folder it creates is
// its owner's alone, whatever the umask; a file is its owner's alone (0600)
// except in a folder set up for a group (setgid and group-writable), where it
// is the group's too (0660), so that a colleague's account of that group
// opens and writes it. And whether a setting file may be trusted: only when
// nobody but its owner and root can change it or the folders above it.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace burs::files {

// Whether `dir` is set up for a group to share: setgid bit and group-writable.
bool shared_with_group(const std::string& dir);

// The mode of a new file named `name`: 0660 when its folder is shared with a
// group, 0600 otherwise.
mode_t new_file_mode(const std::string& name);

// Gives the open file `fd`, just created as `name`, the mode new_file_mode
// names, whatever the umask did: 0 or the error number.
int set_new_file_mode(int fd, const std::string& name);

// Creates `dir` and whatever is missing above it, each folder made here
// readable and writable by its owner only (0700); folders that exist stay
// as they are. 0 or the error number.
int make_private_directories(const std::string& dir);

// Why the setting file `path` (whose status `st` was taken from the open
// file) may not be used, in Turkish, or the empty text when it may: it and
// every folder above it (up to the user's home, /etc or /) must belong to
// this user or root and be writable by nobody else; a folder that others
// may write is passed only with the sticky bit (as /tmp).
std::string untrusted_setting_reason(const std::string& path, const struct stat& st);

}  // namespace burs::files
