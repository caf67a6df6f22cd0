// The page around the program: wires the screen, the text panel, the keys,
// the sound, the drive and the lists to the program's host (the page object
// web/host_library.js calls), starts and ends the runs, and offers
// window.pentra2.
'use strict';
(function () {
  const kScratch = '/scratch';
  const canvas = document.getElementById('screen');
  const startButton = document.getElementById('start');
  const statusText = document.getElementById('status');

  const program = { module: null, running: false, journal: null };
  // While the drive of a run is being prepared, the Promise of that: until
  // then the program takes no key (drive.js).
  let preparing = null;
  let ended = false;
  let startArmed = true;  // a key press on the page starts the program
  let resolveStarted;
  const started = new Promise((resolve) => { resolveStarted = resolve; });

  const screen = Pentra2Screen(canvas, document.getElementById('stage'));
  document.getElementById('fullscreen').addEventListener('click', () => {
    screen.toggleFullscreen();
    canvas.focus();
  });
  const terminal = Pentra2Terminal(document.getElementById('console'));
  const help = Pentra2Help();
  const undoButton = document.getElementById('undo');
  const redoButton = document.getElementById('redo');
  let messageTimer = null;

  // Undo (redo false) or redo: the program's run ends and the next replays
  // to the command before or after (or the undo line says there is nothing
  // to undo or redo); fromCtrl: Ctrl+Z or Ctrl+Y, which the program takes
  // unless it waits for a command. Tells whether it was taken.
  function request(redo, fromCtrl) {
    if (!program.running || !program.module) return false;
    const answer = program.module._pentra2_request(redo ? 1 : 0, fromCtrl ? 1 : 0);
    if (answer === 1) keys.wake();
    return answer !== 0;
  }
  function hostKey(code) {
    if (code === 'F9' || code === 'F10') request(code === 'F10', false);
    else help.toggle(code);
  }
  const keys = Pentra2Keys(canvas, screen.toggleFullscreen, hostKey, (redo) => request(redo, true));
  for (const [button, redo] of [[undoButton, false], [redoButton, true]]) {
    button.addEventListener('click', () => {
      request(redo, false);
      canvas.focus();
    });
  }
  // The buttons and the keypad's keys offer what the program's runs can do now.
  function showUndoState() {
    const state = program.running && program.module ? program.module._pentra2_undo_state() : 0;
    for (const [code, button, can] of [['F9', undoButton, 1], ['F10', redoButton, 2]]) {
      button.disabled = (state & can) === 0;
      // Shown off, not disabled: a disabled key would miss the release of a press.
      for (const key of document.querySelectorAll(`#keypad button[data-code="${code}"]`)) {
        key.setAttribute('aria-disabled', String(button.disabled));
      }
    }
  }

  // Before the program runs a key on the canvas or the start button starts it.
  function onKey(event, type) {
    if (goOn.asking()) {
      goOn.key(event, type);
      return;
    }
    if (program.running) {
      keys.take(event, type);
      return;
    }
    const onStart = keys.onCanvas(event) || event.target === startButton;
    if (type === 1 && onStart && startArmed && program.module && !event.repeat) {
      event.preventDefault();
      start();
    }
  }
  document.addEventListener('keydown', (event) => onKey(event, 1), true);
  document.addEventListener('keyup', (event) => onKey(event, 2), true);
  // The on-screen keypad's keys take the keyboard's path: at the go-on
  // message they answer it; before the program runs a press starts it (not
  // the repeats of a key held since, nor undo and redo).
  Pentra2Keypad(document.getElementById('keypad'), (type, code, key, modifiers, repeat) => {
    if (goOn.asking()) goOn.tap(type, code, repeat);
    else if (program.running) keys.tap(type, code, key, modifiers);
    else if (type === 1 && !repeat && program.module && !keys.hostKey(code)) start();
  });
  showUndoState();

  const sound = Pentra2Sound();
  const drive = Pentra2Drive(program);
  const lists = Pentra2Lists(program, drive, canvas);
  const goOn = Pentra2GoOn(lists.downloadJournal, canvas);

  // The program runs as soon as its title image is on the drive; the rest
  // of the drive is prepared beside it.
  async function start() {
    if (program.running || !program.module) return;
    program.running = true;
    startArmed = false;
    const claimed = drive.claimRun();
    sound.open();
    if (!await claimed) {
      program.running = false;
      keys.reset();
      startButton.textContent = 'Pentra 2 runs in another tab of this browser, and both would change the same ' +
        'pictures: end it there, then click or press a key to start it here';
      return;
    }
    ended = false;
    startButton.hidden = true;
    help.visited();
    statusText.textContent = '';
    terminal.clear();
    sound.reset();
    keys.reset();
    goOn.hide();
    program.journal = null;
    const keepJournal = lists.keepJournal();
    const { titled, prepared } = drive.prepare(keepJournal);
    preparing = prepared.catch(() => {}).then(() => {
      drive.journals.mirror(keepJournal);
      preparing = null;
    });
    await titled;
    // The call returns at the program's first wait, its first frame drawn by then.
    const run = program.module.ccall('pentra2_run', 'number', ['number'], [keepJournal ? 1 : 0], { async: true });
    canvas.focus();
    resolveStarted();
    await run;
    await preparing;
    drive.journals.mirror(false);
    drive.endRun();
    program.running = false;
    showUndoState();
    statusText.textContent = '';
    ended = true;
    startButton.textContent = 'The program has ended. Click or press a key to start again';
    startButton.hidden = false;
    lists.showPictures();
    lists.showJournals();
  }

  startButton.addEventListener('click', (event) => {
    event.preventDefault();
    start();
  });
  // After the end, a key starts again only once released, so the key that
  // answered the program's last question does not.
  document.addEventListener('keyup', () => {
    if (!program.running) startArmed = true;
  });

  const page = {
    // A wait for a key while the drive is prepared lasts until it is (or
    // its time), and then waits on.
    wait: (ms, wakesOnKey, wakeUp) => {
      if (!preparing || !wakesOnKey) keys.wait(ms, wakesOnKey, wakeUp);
      else if (ms >= 0) keys.wait(ms, false, wakeUp);
      else preparing.then(() => keys.wait(ms, wakesOnKey, wakeUp));
    },
    takeKey: () => (preparing ? null : keys.next()),
    clearKeys: keys.clear,
    present: (...frame) => {
      screen.present(...frame);
      showUndoState();
    },
    console: terminal.write,
    sound: sound.configure,
    tone: sound.tone,
    bell: sound.bell,
    toneLog: sound.logTone,
    journalStarted: (name) => {
      program.journal = name;
      lists.showJournals();
    },
    journalEnded: () => lists.showJournals(),
    // "Undone: circle" for a moment.
    message: (text) => {
      statusText.textContent = text;
      clearTimeout(messageTimer);
      messageTimer = setTimeout(() => {
        if (statusText.textContent === text) statusText.textContent = '';
      }, 4000);
    },
    // No key given from here until the answer reaches the program: the
    // page's keys are the message's (go_on.js).
    askGoOn: (text, answer) => {
      keys.clear();
      showUndoState();
      goOn.ask(text, program.journal, answer);
    },
    freeBytes: drive.freeBytes,
    rename: drive.rename,
    flush: drive.flush,
  };

  window.pentra2 = {
    started,
    get ended() { return ended; },
    frame: screen.frame,
    console: terminal.text,
    tones: sound.toneLog,
    // Beyond the contract, for tests and measurements: the canvas's paints,
    // the program's waits for a frame or a key since it started (the
    // headless runner's frames), and the sound's schedule (page-clock
    // milliseconds and tones in Hz, 0 for silence).
    presented: screen.presented,
    waits: keys.waits,
    sound: sound.schedule,
    // The stored key journals, newest first: [{name, size}].
    journals: () => drive.journals.list().then((list) => list.map(({ name, bytes }) => ({ name, size: bytes.length }))),
  };

  // The module takes the code the page compiled as it opened (index.html).
  function instantiateWasm(imports, receiveInstance) {
    pentra2Code.then((code) => WebAssembly.instantiate(code, imports).then((instance) => receiveInstance(instance, code)));
    return {};
  }

  drive.preload();
  createPentra2({ page, instantiateWasm }).then((m) => {
    program.module = m;
    m.FS.mkdirTree(kScratch);
    drive.watch(m.FS);
    lists.showPictures();
    lists.showJournals();
    help.showPalette(Pentra2Pictures.defaultColours(m));
  });
})();
