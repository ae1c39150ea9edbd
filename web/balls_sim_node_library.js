// balls-sim for Node.js: system calls whose emscripten form does not ask the machine.
mergeInto(LibraryManager.library, {
  // access() (AtomicFile: may the caller write the file it would replace?) asks the system, as the
  // native tool does, for the user Node runs as. Emscripten's own answers from the file's mode
  // bits alone, as if every file were the caller's, so another user's file was replaced.
  __syscall_faccessat__deps: ['$SYSCALLS', '$ERRNO_CODES'],
  __syscall_faccessat: function (dirfd, path, amode, flags) {
    path = SYSCALLS.calculateAt(dirfd, SYSCALLS.getStr(path));
    try {
      require('fs').accessSync(path, amode);
      return 0;
    } catch (error) {
      if (!error.code || !(error.code in ERRNO_CODES)) throw error;
      return -ERRNO_CODES[error.code];
    }
  },
});
