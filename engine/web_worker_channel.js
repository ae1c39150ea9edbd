// The program's side of its page (engine/web_platform.hpp): the program runs in a dedicated
// worker of the page, and this code, linked into the program ahead of its own (--pre-js), turns
// the page's messages into calls of the platform and gives the platform a way to post its own.
// Only the worker that runs main() listens; the program's own threads (emscripten's pthread
// workers, which load the same script) leave their messages to emscripten.
//
// The messages, all plain objects with a `type`:
//   page to program
//     viewport {width, height, ratio}   the page's size in CSS pixels, its devicePixelRatio
//     key {down, value, code}           a key event (KeyboardEvent.key and .code)
//     button {button, down, x, y}       a mouse button (MouseEvent.button) at clientX, clientY
//     pointer {x, y}                    the mouse moved to clientX, clientY
//     touch {phase, id, x, y}           a touch point changed (phase: 0 start, 1 move, 2 end, 3 cancel)
//     release-all                       every key and button up (the page lost the focus)
//     frame {buffer?}                   run one frame; the buffer of an earlier picture, to reuse
//     command {name, detail}            the application's command (engine/page_channel.hpp)
//   program to page
//     opened {width, height, title, keyTable, keysTaken}   once, when the program has opened
//     place {left, top, width, height}  where the canvas goes, in CSS pixels
//     picture {buffer}                  a frame's pixels, RGBA, width * height * 4 bytes
//     no-picture                        the frame asked for shows nothing new (the run is over)
//     title {text}                      the document's title
//     ended {reason}                    the run is over: empty after a normal end, else the failure
//     event {name, detail}              the application's event (engine/page_channel.hpp)
//     aborted {what}                    the runtime stopped (emscripten's abort)
// Every `frame` is answered with exactly one picture or no-picture, so the page keeps one frame
// in flight at most. Messages are handled one at a time, between frames, in the order sent.
if (!Module['ENVIRONMENT_IS_PTHREAD']) {
  (function () {
    'use strict';
    var spareBuffers = [];
    Module['pageChannel'] = {
      post: function (message, transfer) {
        postMessage(message, transfer || []);
      },
      // A buffer for a picture of `byteCount` bytes: one the page gave back, or a new one.
      pictureBuffer: function (byteCount) {
        var buffer = spareBuffers.pop();
        return buffer && buffer.byteLength === byteCount ? buffer : new ArrayBuffer(byteCount);
      },
    };
    var previousAbort = Module['onAbort'];
    Module['onAbort'] = function (what) {
      postMessage({ type: 'aborted', what: String(what) });
      if (previousAbort) previousAbort(what);
    };

    // `call(pointers)` with each string as a NUL-terminated UTF-8 copy on the program's heap: a
    // command's detail may be megabytes long (a replay's script), far more than the stack holds.
    function withStrings(strings, call) {
      var pointers = strings.map(function (text) {
        var size = lengthBytesUTF8(text) + 1;
        var pointer = Module['_malloc'](size);
        if (!pointer) throw new Error('no memory for a message of ' + size + ' bytes');
        stringToUTF8(text, pointer, size);
        return pointer;
      });
      try {
        call(pointers);
      } finally {
        pointers.forEach(function (pointer) { Module['_free'](pointer); });
      }
    }

    var touchPhases = { start: 0, move: 1, end: 2, cancel: 3 };
    function handle(message) {
      switch (message.type) {
        case 'viewport':
          Module['_pageViewport'](message.width, message.height, message.ratio);
          break;
        case 'key':
          withStrings([message.value, message.code], function (p) { Module['_pageKey'](message.down ? 1 : 0, p[0], p[1]); });
          break;
        case 'button':
          Module['_pageButton'](message.button, message.down ? 1 : 0, message.x, message.y);
          break;
        case 'pointer':
          Module['_pagePointer'](message.x, message.y);
          break;
        case 'touch':
          Module['_pageTouch'](typeof message.phase === 'number' ? message.phase : touchPhases[message.phase], message.id, message.x, message.y);
          break;
        case 'release-all':
          Module['_pageReleaseEverything']();
          break;
        case 'frame':
          if (message.buffer) spareBuffers.push(message.buffer);
          Module['_pageRunFrame']();
          break;
        case 'command':
          withStrings([String(message.name), message.detail === undefined ? '' : String(message.detail)],
            function (p) { Module['_pageCommand'](p[0], p[1]); });
          break;
        default:
          break;
      }
    }
    self.onmessage = function (event) { handle(event.data); };
  })();
}
