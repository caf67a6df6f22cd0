// The text panel: an 80 x 25 terminal that understands the few ANSI
// sequences the program writes (clear, cursor position, colours, cursor),
// shown in the panel once per animation frame after a write.
'use strict';
const Pentra2Terminal = function (panel) {
  const kColumns = 80;
  const kRows = 25;
  const terminal = { rows: [], row: 0, col: 0, escape: null };
  let panelPending = false;

  function clear() {
    terminal.rows = [];
    for (let r = 0; r < kRows; ++r) terminal.rows.push(new Array(kColumns).fill(' '));
    terminal.row = 0;
    terminal.col = 0;
  }
  clear();

  function lineFeed() {
    if (++terminal.row === kRows) {
      terminal.rows.shift();
      terminal.rows.push(new Array(kColumns).fill(' '));
      terminal.row = kRows - 1;
    }
  }

  function runEscape(sequence) {
    const final = sequence[sequence.length - 1];
    const params = sequence.slice(1, -1);
    if (final === 'J' && params === '2') {
      const { row, col } = terminal;
      clear();
      terminal.row = row;
      terminal.col = col;
    } else if (final === 'H') {
      const [row, col] = params.split(';').map((n) => parseInt(n, 10) || 1);
      terminal.row = Math.min(Math.max((row || 1) - 1, 0), kRows - 1);
      terminal.col = Math.min(Math.max((col || 1) - 1, 0), kColumns);
    }
    // Colours (m) and the cursor's visibility (?25l, ?25h) are not shown.
  }

  function writeByte(c) {
    if (terminal.escape !== null) {
      terminal.escape += c;
      if (terminal.escape.length === 2) {
        if (c !== '[') terminal.escape = null;
      } else if (c >= '@' && c <= '~') {
        runEscape(terminal.escape.slice(1));
        terminal.escape = null;
      }
      return;
    }
    if (c === '\x1b') terminal.escape = '\x1b';
    else if (c === '\r') terminal.col = 0;
    else if (c === '\n') lineFeed();
    else if (c === '\b') terminal.col = Math.max(0, terminal.col - 1);
    else if (c >= ' ') {
      if (terminal.col >= kColumns) {
        terminal.col = 0;
        lineFeed();
      }
      terminal.rows[terminal.row][terminal.col++] = c;
    }
  }

  function text() {
    const lines = terminal.rows.map((row) => row.join('').replace(/ +$/, ''));
    while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines.join('\n');
  }

  function write(bytes) {
    for (const b of bytes) writeByte(String.fromCharCode(b));
    if (!panelPending) {
      panelPending = true;
      requestAnimationFrame(() => {
        panelPending = false;
        panel.textContent = text();
      });
    }
  }

  return { clear, write, text };
};
