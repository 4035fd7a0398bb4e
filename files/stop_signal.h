#pragma once

// SIGTERM, SIGINT and SIGHUP end a job at its next record instead of killing
// the program where it stands: the handler only notes the signal (and wakes
// an event loop through a pipe); the front ends look at it as they redraw and
// stop the job as a stop prompt's "end" would. Once a signal has come, no
// new file takes its final name (NewFile refuses the move), so whatever is
// half-written is discarded. A second signal ends the program at once.

namespace burs::files {

// Installs the handlers (once; later calls do nothing).
void catch_stop_signals();

// The signal that asked the program to stop, 0 while none has come.
int stop_signal();

// The read end of a pipe that gets a byte when a stop signal comes (for an
// event loop to watch); -1 before catch_stop_signals().
int stop_signal_fd();

// "SIGTERM", "SIGINT", "SIGHUP" (another number: "sinyal N").
const char* stop_signal_name(int signal);

}  // namespace burs::files
