// balls-sim for Node.js: system calls whose emscripten form does not ask the machine.
mergeInto(LibraryManager.library, {
  // access() (AtomicFile: may the caller write the file it would replace?) asks the system, as the
  // native tool does, for the user Node runs as. Emscripten's own answers from the file's mode
  // bits alone, as if every file were the caller's, so another user's file was replaced.
  // (Listed here so that the link takes the FIFOs' mend below along: access() is always linked.)
  __syscall_faccessat__deps: ['$SYSCALLS', '$ERRNO_CODES', '$ballsSimUnseekableStreams'],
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

  // Emscripten's machine files take every file opened for one that can seek, and read and write it
  // at the stream's position (pread, pwrite), which a FIFO, pipe or terminal refuses ("Invalid
  // seek"): so balls-sim.js could neither write into one nor read its script from one. Such a file
  // is marked as one that cannot seek as it is opened, and is then read and written in order.
  $ballsSimUnseekableStreams__deps: ['$FS', '$NODERAWFS'],
  $ballsSimUnseekableStreams__postset: `
    (function () {
      var openMachineFile = FS.open;
      FS.open = function () {
        var stream = openMachineFile.apply(this, arguments);
        if (stream && typeof stream.nfd === 'number') {
          var kind = require('fs').fstatSync(stream.nfd);
          if (kind.isFIFO() || kind.isCharacterDevice() || kind.isSocket()) stream.seekable = false;
        }
        return stream;
      };
      // Standard input, output and error are looked at (fstat) by their streams' paths, which
      // emscripten leaves empty: each is given its descriptor's, so that balls-sim sees the file
      // or pipe behind it, as the native tool does (--dump /dev/stdout then keeps the summary
      // off standard output).
      var makeStandardStreams = FS.createStandardStreams;
      FS.createStandardStreams = function () {
        makeStandardStreams.apply(this, arguments);
        for (var fd = 0; fd < 3; ++fd) {
          if (FS.streams[fd] && FS.streams[fd].path === '') FS.streams[fd].path = '/dev/fd/' + fd;
        }
      };
    })();`,
  $ballsSimUnseekableStreams: {},
});
