// The on-screen keypad for touch screens: each key gives the program the
// key events of the keyboard's key (press, and release when let go), and
// Undo and Redo those of F9 and F10; the moves and Backspace repeat while
// held, as a held key does. The text
// field under it takes names and numbers from the device's own keyboard.
// send(type, code, key, modifiers, repeat): type 1 a press, 2 a release;
// repeat: a press of a key held down.
'use strict';
const Pentra2Keypad = function (pad, send) {
  const kRepeatDelayMs = 400;
  const kRepeatEveryMs = 60;

  // [label, code, key, columns, repeats]
  const kRows = [
    [['7', 'Digit7', '7'], ['8 ▲', 'Digit8', '8', 1, true], ['9', 'Digit9', '9'],
     ['+', 'Equal', '+'], ['−', 'Minus', '-'], ['Esc', 'Escape', 'Escape']],
    [['4 ◀', 'Digit4', '4', 1, true], ['5', 'Digit5', '5'], ['6 ▶', 'Digit6', '6', 1, true],
     ['space', 'Space', ' ', 2], ['⌫', 'Backspace', 'Backspace', 1, true]],
    [['1', 'Digit1', '1'], ['2 ▼', 'Digit2', '2', 1, true], ['3', 'Digit3', '3'], ['0', 'Digit0', '0'],
     ['Enter', 'Enter', 'Enter', 2]],
    'fslnhc'.split(''),
    'pemidq'.split(''),
    [['Undo', 'F9', 'F9', 3], ['Redo', 'F10', 'F10', 3]],
  ];

  function keyOfLetter(letter) {
    return [letter, 'Key' + letter.toUpperCase(), letter];
  }

  // The key events a typed character gives on a keyboard.
  function typedKey(c) {
    if (/^[a-z]$/i.test(c)) return { code: 'Key' + c.toUpperCase(), key: c, modifiers: c === c.toUpperCase() ? 1 : 0 };
    if (/^[0-9]$/.test(c)) return { code: 'Digit' + c, key: c, modifiers: 0 };
    if (c === ' ') return { code: 'Space', key: ' ', modifiers: 0 };
    return { code: '', key: c, modifiers: 0 };
  }

  function tap(code, key, modifiers = 0) {
    send(1, code, key, modifiers);
    send(2, code, key, modifiers);
  }

  // A key held down: one press, more while held when it repeats, the
  // release when let go.
  function holdable(button, code, key, repeats) {
    let timer = null;
    let held = null;
    const letGo = () => {
      if (held === null) return;
      clearTimeout(timer);
      clearInterval(timer);
      held = null;
      send(2, code, key, 0);
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (held !== null) return;
      held = event.pointerId;
      button.setPointerCapture(event.pointerId);
      send(1, code, key, 0);
      if (repeats) {
        timer = setTimeout(() => { timer = setInterval(() => send(1, code, key, 0, true), kRepeatEveryMs); }, kRepeatDelayMs);
      }
    });
    for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(end, letGo);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  for (const row of kRows) {
    for (const entry of row) {
      const [label, code, key, columns = 1, repeats = false] = typeof entry === 'string' ? keyOfLetter(entry) : entry;
      const button = document.createElement('button');
      button.type = 'button';
      button.tabIndex = -1;
      button.textContent = label;
      button.dataset.code = code;
      if (columns > 1) button.style.gridColumn = 'span ' + columns;
      holdable(button, code, key, repeats);
      pad.append(button);
    }
  }

  // The device's keyboard: what the field gains is typed, what it loses
  // is rubbed out with Backspace; Enter and Esc are sent as keys and close
  // the keyboard.
  const field = document.createElement('input');
  field.id = 'keypad-text';
  field.placeholder = 'type a name or number';
  field.setAttribute('aria-label', 'Type with the device keyboard');
  for (const [name, value] of [['autocomplete', 'off'], ['autocorrect', 'off'], ['autocapitalize', 'characters'],
                               ['spellcheck', 'false'], ['enterkeyhint', 'done']]) {
    field.setAttribute(name, value);
  }
  let had = '';
  field.addEventListener('input', () => {
    const now = field.value;
    let same = 0;
    while (same < had.length && same < now.length && had[same] === now[same]) ++same;
    for (let i = same; i < had.length; ++i) tap('Backspace', 'Backspace');
    for (const c of now.slice(same)) {
      const { code, key, modifiers } = typedKey(c);
      tap(code, key, modifiers);
    }
    had = now;
  });
  field.addEventListener('keydown', (event) => {
    const named = { Enter: 'Enter', Escape: 'Escape' }[event.key];
    if (named) {
      event.preventDefault();
      tap(named, named);
      field.value = had = '';
      field.blur();
    } else if (event.key === 'Backspace' && field.value === '') {
      event.preventDefault();
      tap('Backspace', 'Backspace');
    }
  });
  field.addEventListener('blur', () => { field.value = had = ''; });
  pad.append(field);
};
