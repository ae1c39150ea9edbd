// The replay controls of a program's page (web/page.html.in loads this after its own script). The
// program keeps every live frame's input from its first frame (tools/replay/replay_session.hpp);
// here a person saves that as a balls-sim script, opens one to watch it played in a world of its
// own, and records the canvas as a video clip. The controls sit in a bar at the top of the window
// that shows while the pointer is at the top edge, while a control has the focus and while a
// replay, a clip or a message needs it; while it shows, the image is placed below it (never under
// it), and it is marked data-page-control so that the program takes none of its clicks or keys.
//
// Commands to the program (ballsProgram.send) and the events that answer them:
//   replay-save COMMENTS     replay-saved SCRIPT       the recording as a script, header first
//   replay-open NAME\nTEXT   replay-opened STATUS, or replay-refused REASON (the tool's message)
//   replay-stop              session STATUS             back to live play
//   session                  session STATUS             STATUS: one line of JSON (mode, frames,
//                                                       world hash, the recording's state)
// For tests and tools: every file the page offers is announced first as a 'balls-download'
// event on the document, with {name, blob} as its detail.
(function () {
  'use strict';
  var program = window.ballsProgram;
  var configuration = window.configurationName;
  if (!program || !configuration) return;

  var style = document.createElement('style');
  style.textContent = [
    '#replay-bar { position: fixed; left: 0; right: 0; top: 0; z-index: 2; display: flex; flex-wrap: wrap;',
    '  align-items: center; gap: 0.4em 0.6em; box-sizing: border-box; min-height: 34px; padding: 3px 0.6em;',
    '  background: #222; color: #eee; font: 14px/1.3 sans-serif; transform: translateY(-100%);',
    '  transition: transform 0.15s; }',
    '#replay-bar.shown { transform: none; }',
    '#replay-bar button { font: inherit; padding: 0.2em 0.7em; border: 1px solid #777; border-radius: 4px;',
    '  background: #3a3a3a; color: #fff; cursor: pointer; }',
    '#replay-bar button:hover, #replay-bar button:focus-visible { background: #555; outline: 2px solid #9cf; }',
    '#replay-bar button:disabled { opacity: 0.5; cursor: default; }',
    '#replay-bar [hidden] { display: none; }',
    '#replay-status { font-variant-numeric: tabular-nums; }',
    '#replay-status code, #replay-note code { font-size: 13px; }',
    '#replay-note { flex-basis: 100%; }',
    '#replay-note:empty { display: none; }',
    '#replay-note.problem { color: #fc9; }',
    '#clip-length { font-variant-numeric: tabular-nums; color: #f88; }',
    'html.replay-drop #replay-bar { outline: 3px dashed #9cf; }',
  ].join('\n');
  document.head.appendChild(style);

  var bar = document.createElement('div');
  bar.id = 'replay-bar';
  bar.setAttribute('data-page-control', '');
  bar.setAttribute('role', 'toolbar');
  bar.setAttribute('aria-label', 'Replays and clips');
  bar.innerHTML =
    '<button type="button" id="save-replay">Save replay</button>' +
    '<button type="button" id="open-replay">Open replay</button>' +
    '<input type="file" id="replay-file" accept=".script,text/plain" hidden>' +
    '<button type="button" id="back-to-live" hidden>Back to live play</button>' +
    '<button type="button" id="record-clip">Record clip</button>' +
    '<span id="clip-length" aria-live="off"></span>' +
    '<span id="replay-status" aria-live="polite"></span>' +
    '<span id="replay-note" role="status"></span>';
  document.body.appendChild(bar);
  var saveButton = bar.querySelector('#save-replay');
  var openButton = bar.querySelector('#open-replay');
  var fileInput = bar.querySelector('#replay-file');
  var backButton = bar.querySelector('#back-to-live');
  var clipButton = bar.querySelector('#record-clip');
  var clipLength = bar.querySelector('#clip-length');
  var statusLine = bar.querySelector('#replay-status');
  var note = bar.querySelector('#replay-note');

  // ---- where the bar is, and the image below it
  var pointerAtTop = false;
  var shownUntil = performance.now() + 5000;  // shown for a while at the start, so that it is found
  var shown = false;
  function wanted() {
    return pointerAtTop || bar.contains(document.activeElement) || performance.now() < shownUntil ||
      session.mode === 'replay' || clip !== null || note.textContent !== '' || dragging;
  }
  // The free strip above the image when nothing is reserved: where it holds the bar, the image
  // stays where it is; only an image that reaches the top is placed below the bar.
  var freeTop = null;
  function reserved() { return program.reservedTop || 0; }
  function placeBar() {
    if (reserved() === 0 && program.canvas.style.top !== '') freeTop = program.canvas.getBoundingClientRect().top;
    var show = wanted();
    var room = show && freeTop !== null && freeTop < bar.offsetHeight ? bar.offsetHeight : 0;
    if (show !== shown) {
      shown = show;
      bar.classList.toggle('shown', show);
    }
    if (program.setReservedTop && room !== reserved()) program.setReservedTop(room);
  }
  // A new window size: the free strip is measured again, without the bar's room.
  window.addEventListener('resize', function () {
    freeTop = null;
    if (program.setReservedTop) program.setReservedTop(0);
  });
  window.addEventListener('mousemove', function (event) {
    pointerAtTop = event.clientY < (shown ? bar.offsetHeight + 8 : 12);
    placeBar();
  });
  bar.addEventListener('focusin', placeBar);
  bar.addEventListener('focusout', function () { setTimeout(placeBar, 0); });
  setInterval(placeBar, 250);

  function say(text, problem) {
    note.textContent = text;
    note.classList.toggle('problem', !!problem);
    bar.dataset.note = problem ? 'problem' : (text ? 'info' : '');
    placeBar();
  }

  // ---- files offered to the person
  function stamp(date) {
    function two(n) { return (n < 10 ? '0' : '') + n; }
    return date.getUTCFullYear() + '-' + two(date.getUTCMonth() + 1) + '-' + two(date.getUTCDate()) + '-' +
      two(date.getUTCHours()) + two(date.getUTCMinutes()) + two(date.getUTCSeconds());
  }
  function offer(blob, name) {
    document.dispatchEvent(new CustomEvent('balls-download', {detail: {name: name, blob: blob}}));
    var url = URL.createObjectURL(blob);
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.style.display = 'none';
    bar.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  // ---- the session's state, asked for a few times a second
  var session = {mode: 'live'};
  var programGone = false;
  function hashText(hash) { return '<code>' + hash + '</code>'; }
  function showSession(status) {
    session = status;
    bar.dataset.mode = status.mode;
    bar.dataset.worldHash = status.worldHash;
    backButton.hidden = status.mode !== 'replay';
    openButton.disabled = programGone || runEnded;
    var text;
    if (status.mode === 'replay') {
      bar.dataset.frame = String(status.frame);
      text = 'Replay of ' + escapeHtml(status.file) + ': frame ' + status.frame + ' of ' + status.frames +
        ', world hash ' + hashText(status.worldHash);
      if (status.finished) {
        bar.dataset.finished = 'true';
        text = 'Replay of ' + escapeHtml(status.file) + ' ended after ' + status.frame + ' frames' +
          (status.endedByEscapeInScript ? ' (its ESC)' : '') + ', world hash ' + hashText(status.worldHash);
        if (status.headerHash === undefined) {
          text += '; the script names no hash to compare with.';
          bar.dataset.verdict = 'no-header';
        } else if (status.headerHash === status.worldHash) {
          text += '; its header names ' + hashText(status.headerHash) + ': the same world as when it was saved.';
          bar.dataset.verdict = 'same';
        } else {
          text += '; but its header names ' + hashText(status.headerHash) + ': NOT the same world as when it ' +
            'was saved. This page plays it differently from the page that recorded it.';
          bar.dataset.verdict = 'different';
        }
      } else {
        delete bar.dataset.finished;
        delete bar.dataset.verdict;
      }
    } else {
      delete bar.dataset.finished;
      delete bar.dataset.verdict;
      bar.dataset.frame = String(status.liveFrames);
      text = (runEnded ? 'Ended' : 'Live') + ': frame ' + status.liveFrames + ', world hash ' +
        hashText(status.worldHash) + '. ';
      text += status.recording === 'on'
        ? 'Recording: ' + status.recordedFrames + ' frames (' + sizeText(status.recordedBytes) + ').'
        : 'Recording stopped after ' + status.recordedFrames + ' frames: a replay holds at most 64 MiB, what ' +
          'balls-sim reads; saving keeps those frames.';
      bar.dataset.recording = status.recording;
    }
    statusLine.innerHTML = text;
  }
  function sizeText(bytes) {
    return bytes < 1024 * 1024 ? Math.ceil(bytes / 1024) + ' KB' : (bytes / 1024 / 1024).toFixed(1) + ' MB';
  }
  function escapeHtml(text) {
    return String(text).replace(/[&<>"]/g, function (c) { return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'}[c]; });
  }
  program.on('session', function (detail) { showSession(JSON.parse(detail)); });
  setInterval(function () { if (!programGone) program.send('session'); }, 250);

  // ---- save
  var saving = null;
  saveButton.addEventListener('click', function () {
    if (programGone) {
      say('The program has stopped, and its recording went with it: there is nothing to save.', true);
      return;
    }
    var now = new Date();
    saving = now;
    var comments = '# recorded on the page balls-' + configuration + '.html (' +
      (document.body.dataset.form || 'unknown') + ' form)\n# saved ' + now.toISOString() + '\n';
    program.send('replay-save', comments);
  });
  program.on('replay-saved', function (script) {
    var header = /^# balls replay: configuration (.), (\d+) frames, world hash ([0-9a-f]{16})/.exec(script);
    var name = 'balls-' + configuration + '-replay-' + stamp(saving || new Date()) + '.script';
    saving = null;
    offer(new Blob([script], {type: 'text/plain'}), name);
    if (header) {
      bar.dataset.savedHash = header[3];
      bar.dataset.savedFrames = header[2];
      say('Saved ' + name + ': ' + header[2] + ' frames, world hash ' + header[3] + '.');
    }
  });

  // ---- open (the file picker, or a file dropped anywhere on the page)
  function openText(name, text) {
    if (runEnded || programGone) {
      say('The program has ended, so this page cannot play a replay any more: reload it to watch one ' +
        '(save this session\'s replay first).', true);
      return;
    }
    say('');
    program.send('replay-open', name + '\n' + text);
  }
  function openFile(file) {
    if (!file) return;
    if (file.size > 64 * 1024 * 1024) {
      say(file.name + ': the script is longer than 64 MiB, the most balls-sim reads', true);
      return;
    }
    file.text().then(function (text) { openText(file.name, text); },
      function (error) { say(file.name + ': ' + error, true); });
  }
  openButton.addEventListener('click', function () { fileInput.click(); });
  fileInput.addEventListener('change', function () {
    openFile(fileInput.files[0]);
    fileInput.value = '';
  });
  var dragging = false;
  function hasFiles(event) {
    return event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types, 'Files') >= 0;
  }
  document.addEventListener('dragover', function (event) {
    if (!hasFiles(event)) return;
    event.preventDefault();
    dragging = true;
    document.documentElement.classList.add('replay-drop');
    placeBar();
  });
  document.addEventListener('dragleave', function (event) {
    if (event.relatedTarget) return;
    dragging = false;
    document.documentElement.classList.remove('replay-drop');
  });
  document.addEventListener('drop', function (event) {
    if (!hasFiles(event)) return;
    event.preventDefault();
    dragging = false;
    document.documentElement.classList.remove('replay-drop');
    openFile(event.dataTransfer.files[0]);
  });
  program.on('replay-refused', function (reason) { say(reason, true); });
  program.on('replay-opened', function (detail) {
    say('');
    showSession(JSON.parse(detail));
    program.canvas.focus();
  });
  backButton.addEventListener('click', function () {
    program.send('replay-stop');
    program.canvas.focus();
  });

  // ---- the clip: the canvas as the browser shows it, as a video the browser makes
  var clip = null;
  function clipType() {
    var types = ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm', 'video/mp4'];
    for (var i = 0; i < types.length; ++i) {
      if (window.MediaRecorder && MediaRecorder.isTypeSupported(types[i])) return types[i];
    }
    return null;
  }
  function clipTime(milliseconds) {
    var tenths = Math.floor(milliseconds / 100);
    var seconds = Math.floor(tenths / 10);
    return Math.floor(seconds / 60) + ':' + ((seconds % 60) < 10 ? '0' : '') + (seconds % 60) + '.' + (tenths % 10);
  }
  function startClip() {
    var type = clipType();
    if (!type || !program.canvas.captureStream) {
      say('This browser cannot record the canvas as a video (no MediaRecorder for it).', true);
      return;
    }
    var stream = program.canvas.captureStream();
    var recorder = new MediaRecorder(stream, {mimeType: type});
    var chunks = [];
    var started = performance.now();
    clip = {recorder: recorder, type: type, started: started, timer: null};
    recorder.ondataavailable = function (event) { if (event.data && event.data.size > 0) chunks.push(event.data); };
    recorder.onstop = function () {
      stream.getTracks().forEach(function (track) { track.stop(); });
      var length = performance.now() - started;
      var extension = type.indexOf('mp4') >= 0 ? 'mp4' : 'webm';
      var blob = new Blob(chunks, {type: type.split(';')[0]});
      var name = 'balls-' + configuration + '-clip-' + stamp(new Date()) + '.' + extension;
      bar.dataset.clipSeconds = (length / 1000).toFixed(2);
      offer(blob, name);
      say('Saved ' + name + ': ' + clipTime(length) + ', ' + sizeText(blob.size) + ' (' + extension.toUpperCase() + ').');
    };
    recorder.start(1000);
    clip.timer = setInterval(function () { clipLength.textContent = '\u25CF ' + clipTime(performance.now() - started); }, 100);
    clipLength.textContent = '\u25CF 0:00.0';
    clipButton.textContent = 'Stop clip';
    bar.dataset.clip = 'recording';
    placeBar();
  }
  function stopClip() {
    clearInterval(clip.timer);
    clip.recorder.stop();
    clip = null;
    clipLength.textContent = '';
    clipButton.textContent = 'Record clip';
    bar.dataset.clip = 'saved';
    placeBar();
  }
  clipButton.addEventListener('click', function () { if (clip) stopClip(); else startClip(); });

  // ---- the program's end
  var runEnded = false;
  program.onEnd = function (kind) {
    if (kind === 'ended') runEnded = true;
    else programGone = true;
    openButton.disabled = true;
    if (programGone) saveButton.disabled = true;
    if (!programGone) program.send('session');
    shownUntil = Infinity;  // the bar stays: saving still works after the end
    placeBar();
  };
  placeBar();
})();
