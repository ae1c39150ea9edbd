#pragma once

// Signals that would end balls-sim mid-run (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM
// and every other one whose default is to end the process and that can be caught) only ask it to
// stop: the run stops before its next frame, a wait for a FIFO or a script gives up, and the
// outputs, not yet published, are removed rather than left as temporaries. Their handlers do not
// restart system calls, so that a blocked open or read returns at once (EINTR).
//
// SIGPIPE and SIGXFSZ are ignored: a reader gone and a file-size limit reached are failed writes
// with their reason (EPIPE, EFBIG), not silent deaths.
//
// A fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS) cannot let the program go
// on: its handler removes the registered temporaries and then lets the signal end the process as
// it would have.
void catchInterrupts();

// Whether one of the signals above has arrived.
bool interruptRequested();

// Waits until `fd` (a pipe, FIFO or terminal opened O_NONBLOCK) takes bytes again, or until one of
// the stop signals above arrives. The signals are let in only inside the wait itself, atomically,
// so that one that arrives after the caller last looked at interruptRequested() ends the wait
// instead of being lost. 0 when the caller should look at interruptRequested() and write again;
// an errno when the system cannot wait so (the caller then writes blocking).
int waitUntilWritable(int fd);

// The temporaries a fault removes: at most `temporaryCapacity` at a time, each registered while
// it exists. The name must stay valid (and unchanged) until it is unregistered.
inline constexpr int temporaryCapacity = 8;
void registerTemporary(const char* name);
void unregisterTemporary(const char* name);
