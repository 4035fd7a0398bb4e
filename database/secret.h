#pragma once

// Keeping the connection text, which may hold a password, out of reach once
// it has served: its copies are wiped, and while the program may still hold
// one no core image of the process is written.

#include <string>

namespace burs::database {

// Overwrites the text's bytes (in a way the compiler keeps), then empties it.
void wipe(std::string& s);
void wipe(std::u16string& s);

// Marks the process as one whose memory is never written to a core image
// (nor read by a debugger that attaches later without privileges): from the
// moment a connection text is decoded to the end of the process, since the
// programs above this layer keep a copy of it for as long as they may
// reconnect.
void keep_out_of_core_images();

}  // namespace burs::database
