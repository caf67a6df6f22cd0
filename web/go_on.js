// The panel after the program stopped (a report, a break or a quit): the
// host's message, go on from just before the command that stopped it
// (Enter, F9, Ctrl+Z) or end (Esc), and the download of the run's key
// journal.
// downloadJournal(name): lists.js's.
'use strict';
const Pentra2GoOn = function (downloadJournal, canvas) {
  const panel = document.getElementById('go-on');
  const journalName = document.getElementById('go-on-journal');
  let answer = null;  // while asking: answer(goOn)

  function answered(goOn) {
    if (!answer) return;
    const told = answer;
    answer = null;
    panel.hidden = true;
    canvas.focus();
    told(goOn);
  }
  // Enter goes on, and so does the undo key F9 (undoing the command that
  // stopped the program is going on from before it); Esc ends.
  function tap(type, code, repeat) {
    if (type !== 1 || repeat) return;
    if (code === 'Enter' || code === 'NumpadEnter' || code === 'F9') answered(true);
    else if (code === 'Escape') answered(false);
  }
  document.getElementById('go-on-yes').addEventListener('click', () => answered(true));
  document.getElementById('go-on-no').addEventListener('click', () => answered(false));
  document.getElementById('go-on-download').addEventListener('click', () => downloadJournal(journalName.textContent));

  return {
    // text: the message's lines; journal: the run's journal.
    ask: (text, journal, answerWith) => {
      answer = answerWith;
      document.getElementById('go-on-message').textContent = text.trimEnd();
      journalName.textContent = journal || '';
      panel.hidden = false;
      canvas.focus();
    },
    asking: () => answer !== null,
    // A key on the page while asking: as a keypad key, Ctrl+Z as F9; none
    // reaches the program.
    key: (event, type) => {
      if (event.target !== canvas && event.target !== document.body) return;
      event.preventDefault();
      const ctrlZ = (event.key || '').toLowerCase() === 'z' && event.ctrlKey && !event.altKey && !event.shiftKey;
      tap(type, ctrlZ ? 'F9' : event.code, event.repeat);
    },
    // A key of the keypad while asking (type 1 a press, 2 a release; repeat:
    // a press of a key held down): Enter goes on, Esc ends; none reaches
    // the program.
    tap,
    hide: () => { panel.hidden = true; },
  };
};
