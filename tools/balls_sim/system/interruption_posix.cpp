#include "tools/balls_sim/interruption.hpp"
#include "tools/balls_sim/system/registered_temporaries.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

volatile std::sig_atomic_t interruptFlag = 0;

// Asked to stop: the signals whose default action ends the process and that do not mean the
// process itself went wrong. Real-time signals end it too by default.
constexpr int stopSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                               SIGXCPU, SIGPOLL, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT};
constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

extern "C" void requestInterrupt(int) { interruptFlag = 1; }

// Only async-signal-safe calls: unlink, then the default action by re-raising (the signal is
// blocked while its handler runs and is delivered once it returns; SA_RESETHAND made it default).
extern "C" void removeTemporariesAndDie(int signalNumber) {
  for (std::atomic<const char*>& slot : registeredTemporaries) {
    if (const char* name = slot.load()) ::unlink(name);
  }
  ::raise(signalNumber);
}

sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : stopSignals) sigaddset(&set, signalNumber);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) sigaddset(&set, signalNumber);
  return set;
}

}  // namespace

void catchInterrupts() {
  struct sigaction stop {};
  stop.sa_handler = requestInterrupt;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = 0;  // no SA_RESTART: a blocked open or read returns EINTR
  for (int signalNumber : stopSignals) ::sigaction(signalNumber, &stop, nullptr);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) ::sigaction(signalNumber, &stop, nullptr);

  struct sigaction fault {};
  fault.sa_handler = removeTemporariesAndDie;
  sigemptyset(&fault.sa_mask);
  fault.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signalNumber : faultSignals) {
    // A handler already there (a sanitizer's) is left alone: it reports the fault.
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      ::sigaction(signalNumber, &fault, nullptr);
    }
  }

  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

bool interruptRequested() { return interruptFlag != 0; }

int waitUntilWritable(int fd) {
  const sigset_t stop = stopSignalSet();
  sigset_t before;
  if (::pthread_sigmask(SIG_BLOCK, &stop, &before) != 0) return EINVAL;
  int error = 0;
  if (!interruptRequested()) {
    pollfd wanted{fd, POLLOUT, 0};
    // A reader gone or an error comes back as an event too: the write that follows reports it.
    if (::ppoll(&wanted, 1, nullptr, &before) < 0 && errno != EINTR) error = errno;
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return error;
}
