// Windows' form of the interruption (tools/balls_sim/interruption.hpp). Windows has no signals:
// Ctrl+C, Ctrl+Break and the closing of the console (or the end of the session) reach a console
// program as control events, each on a thread of its own that the system starts for it. They ask
// the run to stop as SIGINT does: the flag is set, a read or write the main thread is blocked in
// (a pipe whose other end neither reads nor writes) is cancelled, and the run ends with status 130
// with its temporaries removed. A console that closes gives its programs a few seconds before it
// ends them, so that event waits here for the main thread to end the process.
//
// A fault (an access violation, an illegal instruction, a failed check of the C runtime) removes
// the registered temporaries and then ends the process as it would have.
#include <windows.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "tools/balls_sim/interruption.hpp"
#include "tools/balls_sim/system/registered_temporaries.hpp"

namespace {

std::atomic<bool> interruptFlag{false};
HANDLE mainThread = nullptr;

// Removes the registered temporaries without taking memory from the heap, which a fault may have
// broken: each name is widened on the stack.
void removeTemporaries() {
  for (std::atomic<const char*>& slot : registeredTemporaries) {
    const char* name = slot.load();
    if (name == nullptr) continue;
    std::array<wchar_t, 4096> wide{};
    if (::MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), static_cast<int>(wide.size())) > 0) {
      ::DeleteFileW(wide.data());
    }
  }
}

BOOL WINAPI onControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
  }
  interruptFlag = true;
  if (mainThread != nullptr) ::CancelSynchronousIo(mainThread);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // The process ends as soon as this returns: the main thread ends it first, with status 130,
  // once the frame it is in is done. The system ends it anyway after some five seconds.
  ::Sleep(10000);
  return TRUE;
}

LONG WINAPI onFault(EXCEPTION_POINTERS*) {
  removeTemporaries();
  return EXCEPTION_CONTINUE_SEARCH;
}

// abort() (a failed check, std::terminate) ends the process through SIGABRT, not as an exception.
extern "C" void onAbort(int signalNumber) {
  removeTemporaries();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

}  // namespace

void catchInterrupts() {
  // The thread that runs the frames and does the reading and writing, so that a control event can
  // cancel what it is blocked in.
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &mainThread, THREAD_TERMINATE,
                    FALSE, DUPLICATE_SAME_ACCESS);
  ::SetConsoleCtrlHandler(onControlEvent, TRUE);
  ::SetUnhandledExceptionFilter(onFault);
  std::signal(SIGABRT, onAbort);
}

bool interruptRequested() { return interruptFlag.load(); }

// Windows has no non-blocking writes into a pipe to wait on: a blocked write is cancelled instead
// (CancelSynchronousIo, above), so its callers write blocking.
int waitUntilWritable(int) { return ENOSYS; }
