#include "files/stop_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace burs::files {

namespace {

// A signal handler may only touch objects of static storage, so the signal
// that came and the pipe it wakes are the program's globals: written by the
// handler (the signal) or once before the handlers are installed (the pipe).
volatile std::sig_atomic_t g_stop_signal = 0;
std::atomic<int> g_wake_write{-1};
std::atomic<int> g_wake_read{-1};

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void on_stop_signal(int signal) {
  const int saved = errno;
  g_stop_signal = signal;
  // The program is stopping: the next of these signals ends it at once.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (const int s : kStopSignals) ::sigaction(s, &dfl, nullptr);
  const int fd = g_wake_write.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

void catch_stop_signals() {
  if (g_wake_read.load() >= 0) return;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_wake_read.store(pipe_fds[0]);
    g_wake_write.store(pipe_fds[1]);
  }
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  for (const int s : kStopSignals) sigaddset(&sa.sa_mask, s);
  // Calls under way go on: the job ends at its next record, not inside a
  // write that an interruption would turn into a failure.
  sa.sa_flags = SA_RESTART;
  for (const int s : kStopSignals) {
    // A signal the program was started ignoring (nohup) stays ignored.
    struct sigaction old {};
    ::sigaction(s, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &sa, nullptr);
  }
}

int stop_signal() { return g_stop_signal; }

int stop_signal_fd() { return g_wake_read.load(); }

const char* stop_signal_name(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "sinyal";
  }
}

}  // namespace burs::files
