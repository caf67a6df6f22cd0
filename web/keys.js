// The keys: the page's key events while the program runs, queued for it,
// and the program's waits for the next frame or a key.
'use strict';
// hostKey(code) takes the page's own keys (the help's F1 and F2, undo F9
// and redo F10) on their press; the program sees none of them, as in the
// window. request(redo) asks for an undo or redo with Ctrl+Z or Ctrl+Y and
// tells whether it was taken: only while the program waits for a command,
// with no key of the page waiting for it; else the key is the program's.
const Pentra2Keys = function (canvas, toggleFullscreen, hostKey, request) {
  const kHostKeys = ['F1', 'F2', 'F9', 'F10'];
  const kRequestKeys = { z: false, y: true };  // the key: redo
  const queue = [];
  const requestsHeld = new Set();  // codes of Ctrl+Z and Ctrl+Y pressed as requests, not released
  let wakeOnKey = null;
  let waits = 0;

  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0);
  }

  // Keys go to the program unless a control of the page has the focus.
  function onCanvas(event) {
    const target = event.target;
    return target === canvas || target === document.body || target === document.documentElement;
  }

  // A key event while the program runs; type 1 is a press, 2 a release.
  function take(event, type) {
    if (!onCanvas(event)) return;
    if (type === 1 && event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    // F11 and F12 stay the browser's (full screen, developer tools).
    if (event.code === 'F11' || event.code === 'F12') return;
    if (kHostKeys.includes(event.code)) {
      event.preventDefault();
      tap(type, event.code);
      return;
    }
    if (type === 2 && requestsHeld.delete(event.code)) {
      event.preventDefault();
      return;
    }
    const asks = kRequestKeys[(event.key || '').toLowerCase()];
    if (type === 1 && asks !== undefined && event.ctrlKey && !event.altKey && !event.shiftKey && queue.length === 0 &&
        request(asks)) {
      event.preventDefault();
      requestsHeld.add(event.code);
      return;
    }
    event.preventDefault();
    push(type, event.code || '', event.key || '', modifiersOf(event));
  }

  // A key event of the page's keypad (keypad.js), as the keyboard's key
  // would give it: the page's own keys are the host's, on their press.
  function tap(type, code, key, modifiers) {
    if (!kHostKeys.includes(code)) push(type, code, key, modifiers);
    else if (type === 1) hostKey(code);
  }

  // A key event for the program.
  function push(type, code, key, modifiers) {
    queue.push({ type, code, key, modifiers });
    if (wakeOnKey) wakeOnKey();
  }

  // Ends after ms, or at a key event when wakesOnKey; with ms < 0 only at a
  // key event.
  function wait(ms, wakesOnKey, wakeUp) {
    waits += 1;
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      wakeOnKey = null;
      clearTimeout(timer);
      wakeUp();
    };
    const timer = ms < 0 ? null : setTimeout(finish, ms);
    if (wakesOnKey) {
      if (queue.length > 0) {
        finish();
        return;
      }
      wakeOnKey = finish;
    }
  }

  return {
    onCanvas, take, tap, wait,
    hostKey: (code) => kHostKeys.includes(code),
    next: () => queue.shift() || null,
    clear: () => { queue.length = 0; },
    // The program's wait for a key ends now (an undo ended its run).
    wake: () => { if (wakeOnKey) wakeOnKey(); },
    // A new run: no keys queued, no waits counted.
    reset: () => {
      queue.length = 0;
      waits = 0;
    },
    // The program's waits for a frame or a key since it started.
    waits: () => waits,
  };
};
