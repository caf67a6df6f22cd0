// Help beside the screen: the key card (key_card.txt, the same file the
// window's F1 card shows), the default palette with each colour's number,
// both foldable and kept folded or open, and a hint on the first visit.
// Opened as a file, the page cannot run: it says how to serve it.
'use strict';
const Pentra2Help = function () {
  const kSettingKey = 'pentra2.help';
  const hint = document.getElementById('hint');
  const folds = { keys: document.getElementById('key-card-fold'), palette: document.getElementById('palette-fold') };

  function readSetting() {
    try {
      return JSON.parse(localStorage.getItem(kSettingKey)) || null;
    } catch (e) {
      return null;
    }
  }
  function writeSetting(setting) {
    try {
      localStorage.setItem(kSettingKey, JSON.stringify(setting));
    } catch (e) {}
  }

  // The first visit: the hint shows, the key card is open. A fold opened
  // by its summary, F1 or F2 comes into view once its content is drawn
  // (the palette's is made as the fold opens), not one opened as kept.
  const setting = readSetting() || { visited: false, keys: true, palette: false };
  let opening = null;
  for (const [name, fold] of Object.entries(folds)) {
    fold.open = setting[name];
    fold.querySelector('summary').addEventListener('click', () => { opening = fold; });
    fold.addEventListener('toggle', () => {
      setting[name] = fold.open;
      writeSetting(setting);
      if (!fold.open || opening !== fold) return;
      opening = null;
      requestAnimationFrame(() => fold.scrollIntoView({ block: 'nearest' }));
    });
  }

  function visited() {
    hint.hidden = true;
    if (setting.visited) return;
    setting.visited = true;
    writeSetting(setting);
  }
  document.getElementById('hint-close').addEventListener('click', visited);

  if (location.protocol === 'file:') {
    document.getElementById('hint-text').textContent =
      'Opened as a file the page cannot run: serve it with scripts/web --serve and open the address it prints.';
    hint.className = 'served';
    hint.hidden = false;
    const start = document.getElementById('start');
    start.textContent = 'Serve the page with scripts/web --serve';
    start.disabled = true;
  } else {
    hint.hidden = setting.visited;
  }

  // The card's file: one key a line, the keys and a tab before what they
  // do, then a tab and "window" for a key of the window alone, which the
  // page has not; "## " starts a group; other "#" lines are notes not shown.
  function showKeyCard(text) {
    const card = document.getElementById('key-card');
    let group = null;
    for (const line of text.split('\n')) {
      if (line.startsWith('## ')) {
        const heading = document.createElement('h3');
        heading.textContent = line.slice(3);
        group = document.createElement('dl');
        card.append(heading, group);
      } else if (line.includes('\t') && !line.startsWith('#') && group) {
        const [keys, what, only] = line.split('\t');
        if (only === 'window') continue;
        const term = document.createElement('dt');
        term.textContent = keys;
        const description = document.createElement('dd');
        description.textContent = what;
        group.append(term, description);
      }
    }
  }
  fetch('key_card.txt').then((response) => response.text()).then(showKeyCard).catch(() => {});

  // The 256 colours as 16 rows of 16, each with its number; a tap or a
  // pointer over one names it with its levels. Made when first unfolded.
  function showPalette(levels8) {
    if (folds.palette.open) drawPalette(levels8);
    else folds.palette.addEventListener('toggle', () => drawPalette(levels8), { once: true });
  }

  function drawPalette(levels8) {
    const grid = document.getElementById('palette');
    const named = document.getElementById('palette-pick');
    const cells = [];
    for (let i = 0; i < 256; ++i) {
      const [r, g, b] = levels8.subarray(3 * i, 3 * i + 3);
      const cell = document.createElement('span');
      cell.textContent = i;
      cell.style.background = `rgb(${r},${g},${b})`;
      cell.style.color = 0.299 * r + 0.587 * g + 0.114 * b > 128 ? '#000' : '#fff';
      cell.title = `${i}: ${r} ${g} ${b}`;
      const name = () => { named.textContent = `colour ${i}: red ${r}, green ${g}, blue ${b}`; };
      cell.addEventListener('pointerenter', name);
      cell.addEventListener('click', name);
      cells.push(cell);
    }
    grid.replaceChildren(...cells);
  }

  // F1 folds the key card open or shut, F2 the palette.
  function toggle(code) {
    const fold = code === 'F1' ? folds.keys : folds.palette;
    opening = fold;
    fold.open = !fold.open;
  }

  return { showPalette, visited, toggle };
};
