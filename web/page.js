// The page around the program: the canvas, the text panel, the keys, the
// sound, the picture folder and the key journals kept in IndexedDB, and
// window.pentra2.
'use strict';
(function () {
  const kHighestTone = 20000;
  const kVolume = 0.2;
  const kRampSeconds = 0.0015;
  const kAudioLead = 0.05;  // seconds the sound is scheduled ahead of the program's clock
  const kBellHz = 900;
  const kBellSeconds = 0.12;
  const kDrive = '/drive';
  const kPictureFolder = kDrive + '/PXPIC';
  const kTitleFolder = kDrive + '/PXDAT';
  const kJournalFolder = kDrive + '/PENTRA2.JNL';
  // The drive's free space where the browser does not say: Emscripten's figure.
  const kUnmeasuredFreeBytes = 2048000000;
  const kScratch = '/scratch';

  const screen = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const startButton = document.getElementById('start');
  const consolePanel = document.getElementById('console');
  const statusText = document.getElementById('status');
  const pictureList = document.getElementById('picture-list');
  const upload = document.getElementById('upload');
  const message = document.getElementById('message');
  const journalList = document.getElementById('journal-list');
  const journalSetting = document.getElementById('journal-on');
  const rescue = document.getElementById('rescue');
  const context2d = screen.getContext('2d', { alpha: false });

  let module = null;
  let running = false;
  let ended = false;
  let startArmed = true;  // a key press on the page starts the program
  let resolveStarted;
  const started = new Promise((resolve) => { resolveStarted = resolve; });

  // --- The screen: drawn once per animation frame, only after a change.

  let shown = { mode: 0, width: 0, height: 0, pixels: new Uint8Array(0), palette: [] };
  let drawPending = false;
  const presented = { count: 0, at: 0 };

  // The host hands the palette over as 8-bit levels, 256 times red, green, blue.
  function paletteOf(levels8) {
    const palette = [];
    for (let i = 0; i < 256; ++i) palette.push([levels8[3 * i], levels8[3 * i + 1], levels8[3 * i + 2]]);
    return palette;
  }

  function drawScreen() {
    drawPending = false;
    const { mode, width, height, pixels, palette } = shown;
    if (mode === 0 || width === 0) {
      // Text mode: the window is closed, the text panel is the screen.
      context2d.fillStyle = '#000';
      context2d.fillRect(0, 0, screen.width, screen.height);
    } else {
      if (screen.width !== width || screen.height !== height) {
        screen.width = width;
        screen.height = height;
      }
      const image = context2d.createImageData(width, height);
      const rgba = new Uint32Array(image.data.buffer);
      const colours = new Uint32Array(256);
      for (let i = 0; i < 256; ++i) {
        const [r, g, b] = palette[i];
        colours[i] = 0xff000000 | (b << 16) | (g << 8) | r;
      }
      for (let i = 0; i < pixels.length; ++i) rgba[i] = colours[pixels[i]];
      context2d.putImageData(image, 0, 0);
    }
    presented.count += 1;
    presented.at = performance.now();
  }

  function present(pixels, width, height, mode, levels8) {
    shown = { mode, width, height, pixels: pixels.slice(), palette: paletteOf(levels8) };
    if (!drawPending) {
      drawPending = true;
      requestAnimationFrame(drawScreen);
    }
  }

  // The largest 4:3 rectangle in the stage, in whole device pixels.
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const w = stage.clientWidth;
    const h = stage.clientHeight;
    let width = w;
    let height = Math.floor(w * 3 / 4);
    if (height > h) {
      height = h;
      width = Math.floor(h * 4 / 3);
    }
    screen.style.width = Math.round(width * ratio) / ratio + 'px';
    screen.style.height = Math.round(height * ratio) / ratio + 'px';
  }
  new ResizeObserver(fitScreen).observe(stage);

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().then(() => screen.focus()).catch(() => {});
    }
  }
  document.getElementById('fullscreen').addEventListener('click', () => {
    toggleFullscreen();
    screen.focus();
  });

  // --- The text panel: an 80 x 25 terminal that understands the few ANSI
  // sequences the program writes (clear, cursor position, colours, cursor).

  const terminal = { rows: [], row: 0, col: 0, escape: null };
  const kColumns = 80;
  const kRows = 25;

  function clearTerminal() {
    terminal.rows = [];
    for (let r = 0; r < kRows; ++r) terminal.rows.push(new Array(kColumns).fill(' '));
    terminal.row = 0;
    terminal.col = 0;
  }
  clearTerminal();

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
      clearTerminal();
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

  function consoleText() {
    const lines = terminal.rows.map((row) => row.join('').replace(/ +$/, ''));
    while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines.join('\n');
  }

  let panelPending = false;
  function writeConsole(bytes) {
    for (const b of bytes) writeByte(String.fromCharCode(b));
    if (!panelPending) {
      panelPending = true;
      requestAnimationFrame(() => {
        panelPending = false;
        consolePanel.textContent = consoleText();
      });
    }
  }

  // --- The keys: the page's key events, queued for the program.

  const keyQueue = [];
  let wakeOnKey = null;

  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0);
  }

  // Keys go to the program unless a control of the page has the focus.
  function onCanvas(event) {
    const target = event.target;
    return target === screen || target === document.body || target === document.documentElement;
  }

  function onKey(event, type) {
    if (!running) {
      const onStart = onCanvas(event) || event.target === startButton;
      if (type === 1 && onStart && startArmed && module && !event.repeat) {
        event.preventDefault();
        start();
      }
      return;
    }
    if (!onCanvas(event)) return;
    if (type === 1 && event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    // F11 and F12 stay the browser's (full screen, developer tools).
    if (event.code === 'F11' || event.code === 'F12') return;
    event.preventDefault();
    keyQueue.push({ type, code: event.code || '', key: event.key || '', modifiers: modifiersOf(event) });
    if (wakeOnKey) wakeOnKey();
  }
  document.addEventListener('keydown', (event) => onKey(event, 1), true);
  document.addEventListener('keyup', (event) => onKey(event, 2), true);

  let waits = 0;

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
    const timer = setTimeout(finish, Math.max(0, ms));
    if (wakesOnKey) {
      if (keyQueue.length > 0) {
        finish();
        return;
      }
      wakeOnKey = finish;
    }
  }

  // --- The sound: the speaker's square wave and the bell, on WebAudio.

  const audio = { ctx: null, tone: null, bell: null, offset: null, log: [] };
  const tones = [];

  function openAudio() {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    try {
      audio.ctx = new AudioContext();
      const voice = () => {
        const oscillator = audio.ctx.createOscillator();
        oscillator.type = 'square';
        const gain = audio.ctx.createGain();
        gain.gain.value = 0;
        oscillator.connect(gain).connect(audio.ctx.destination);
        oscillator.start();
        return { oscillator, gain };
      };
      audio.tone = voice();
      audio.bell = voice();
      audio.bell.oscillator.frequency.value = kBellHz;
      audio.ctx.resume().catch(() => {});
    } catch (e) {
      audio.ctx = null;
    }
  }

  // The audio clock's time for a time of the page's clock, a little ahead.
  // The offset is kept while the two clocks run together, so intervals stay exact.
  function audioTimeOf(atMs) {
    const offset = audio.ctx.currentTime - performance.now() / 1000;
    if (audio.offset === null || Math.abs(offset - audio.offset) > 0.03) audio.offset = offset;
    return Math.max(audio.ctx.currentTime, atMs / 1000 + audio.offset + kAudioLead);
  }

  function tone(atMs, hz) {
    audio.log.push({ atMs, hz });
    if (!audio.ctx) return;
    const t = audioTimeOf(atMs);
    const { oscillator, gain } = audio.tone;
    gain.gain.cancelScheduledValues(t);
    gain.gain.setValueAtTime(gain.gain.value, t);
    if (hz > 0 && hz <= kHighestTone) {
      oscillator.frequency.setValueAtTime(hz, t);
      gain.gain.linearRampToValueAtTime(kVolume, t + kRampSeconds);
    } else {
      gain.gain.linearRampToValueAtTime(0, t + kRampSeconds);
    }
  }

  function bell() {
    if (!audio.ctx) return;
    const t = audio.ctx.currentTime;
    const { gain } = audio.bell;
    gain.gain.setValueAtTime(0, t);
    gain.gain.linearRampToValueAtTime(kVolume, t + kRampSeconds);
    gain.gain.setValueAtTime(kVolume, t + kBellSeconds);
    gain.gain.linearRampToValueAtTime(0, t + kBellSeconds + kRampSeconds);
  }

  // --- The drive: PXDAT holds the title image, PXPIC the pictures, kept in
  // IndexedDB. A picture is stored when the program has written it whole;
  // a write beyond the browser's storage space fails as a full disk does.

  // available: the space the browser has left for the page; journalBytes:
  // what the stored journals took when it was measured, counted as free.
  const store = { db: null, available: Infinity, journalBytes: 0, titleImage: null };

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  async function openStore() {
    if (store.db) return store.db;
    const open = indexedDB.open('pentra2', 2);
    open.onupgradeneeded = () => {
      for (const name of ['PXPIC', 'journals']) {
        if (!open.result.objectStoreNames.contains(name)) open.result.createObjectStore(name);
      }
    };
    store.db = await request(open);
    return store.db;
  }

  // Runs work(objectStore) in a transaction of the store named; resolves to
  // what work returned once the transaction is complete.
  function transaction(storeName, mode, work) {
    return openStore().then((db) => new Promise((resolve, reject) => {
      const tx = db.transaction(storeName, mode);
      const result = work(tx.objectStore(storeName));
      tx.oncomplete = () => resolve(result);
      tx.onabort = tx.onerror = () => reject(tx.error || new Error('the browser refused'));
    }));
  }

  async function storedPictures() {
    const { names, files } = await transaction('PXPIC', 'readonly',
      (pictures) => ({ names: pictures.getAllKeys(), files: pictures.getAll() }));
    return names.result.map((name, i) => ({ name, bytes: new Uint8Array(files.result[i]) }));
  }

  const journals = Pentra2Journals(kJournalFolder, transaction);

  // The journals' bytes are taken as they were when the browser measured:
  // measured again (a few times at most) when a journal grew meanwhile.
  async function measureSpace() {
    if (!navigator.storage || !navigator.storage.estimate) return;
    try {
      for (let tries = 0; tries < 5; ++tries) {
        const journalBytes = await journals.bytes();
        const { quota, usage } = await navigator.storage.estimate();
        store.available = Math.max(0, quota - usage);
        store.journalBytes = journalBytes;
        if (journalBytes === await journals.bytes()) return;
      }
    } catch (e) {
      store.available = Infinity;
    }
  }

  async function storePicture(name, bytes) {
    await transaction('PXPIC', 'readwrite', (pictures) => pictures.put(bytes, name));
    await measureSpace();
    listPictures();
  }

  async function deletePicture(name) {
    await transaction('PXPIC', 'readwrite', (pictures) => pictures.delete(name));
    const path = kPictureFolder + '/' + name;
    if (running && module.FS.analyzePath(path).exists) module.FS.unlink(path);
    await measureSpace();
    listPictures();
  }

  function inPictureFolder(node) {
    return node && node.parent && module.FS.getPath(node.parent) === kPictureFolder;
  }

  // The program writes a picture under a hidden name beside it and renames
  // it when complete: the hidden files are the bytes not stored yet.
  function unstoredBytes(fs) {
    const folder = fs.lookupPath(kPictureFolder).node;
    return Object.values(folder.contents).filter((node) => node.name.startsWith('.'))
      .reduce((sum, node) => sum + (node.usedBytes || 0), 0);
  }

  function watchDrive(fs) {
    const write = fs.write;
    fs.write = function (stream, buffer, offset, length, position, canOwn) {
      if (inPictureFolder(stream.node)) {
        const end = (typeof position === 'number' ? position : stream.position) + length;
        const growth = Math.max(0, end - (stream.node.usedBytes || 0));
        if (unstoredBytes(fs) + growth > store.available) throw new fs.ErrnoError(module._pentra2_no_space());
      }
      return write.apply(this, arguments);
    };
    const rename = fs.rename;
    fs.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      const node = fs.lookupPath(to).node;
      if (inPictureFolder(node) && !node.name.startsWith('.')) {
        const name = node.name;
        storePicture(name, fs.readFile(fs.getPath(node))).catch((error) => {
          say(name + ' could not be kept in this browser: ' + error.message, true);
        });
      }
      return result;
    };
  }

  function clearFolder(fs, folder) {
    if (!fs.analyzePath(folder).exists) {
      fs.mkdirTree(folder);
      return;
    }
    for (const name of fs.readdir(folder)) {
      if (name !== '.' && name !== '..') fs.unlink(folder + '/' + name);
    }
  }

  async function prepareDrive(keepJournal) {
    const fs = module.FS;
    if (!store.titleImage) {
      const response = await fetch('PENTRA2.DAT');
      store.titleImage = new Uint8Array(await response.arrayBuffer());
    }
    clearFolder(fs, kTitleFolder);
    fs.writeFile(kTitleFolder + '/PENTRA2.DAT', store.titleImage);
    clearFolder(fs, kPictureFolder);
    for (const { name, bytes } of await storedPictures()) fs.writeFile(kPictureFolder + '/' + name, bytes);
    await journals.restore(fs, keepJournal);
    await measureSpace();
    fs.chdir(kDrive);
  }

  // --- The picture list: download as .PIC or PNG, upload, delete.

  function say(text, refused) {
    message.textContent = text;
    message.className = refused ? 'refused' : '';
  }

  function download(name, bytes, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function button(text, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.addEventListener('click', () => {
      action();
      // The keys go back to the program.
      if (running) screen.focus();
    });
    return b;
  }

  async function listPictures() {
    const pictures = await storedPictures();
    pictureList.replaceChildren(...pictures.map(({ name, bytes }) => {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name;
      item.append(label,
        button('.PIC', () => download(name, bytes, 'application/octet-stream')),
        button('PNG', () => downloadPng(name, bytes)),
        button('Delete', () => deletePicture(name).then(() => say(name + ' deleted.'))));
      return item;
    }));
    if (pictures.length === 0) pictureList.textContent = 'No pictures yet: save one with s.';
  }

  function downloadPng(name, bytes) {
    const image = Pentra2Pictures.pictureImage(module, bytes);
    if (image.error) {
      say(name + ': ' + image.error, true);
      return;
    }
    Pentra2Pictures.indexedPng(module, image).then((png) => download(name.replace(/\.PIC$/i, '') + '.png', png, 'image/png'));
  }

  // --- The key journals: the setting, the list with a download of each,
  // and after a report the download of this run's and the command that
  // gets the drawing back.

  const kJournalSettingKey = 'pentra2.journal';
  const thisRun = { journal: null };

  function readSetting() {
    try {
      return localStorage.getItem(kJournalSettingKey) !== 'off';
    } catch (e) {
      return true;
    }
  }
  journalSetting.checked = readSetting();
  journalSetting.addEventListener('change', () => {
    try {
      localStorage.setItem(kJournalSettingKey, journalSetting.checked ? 'on' : 'off');
    } catch (e) {}
    if (running) screen.focus();
  });

  function sizeText(bytes) {
    return bytes < 1024 ? bytes + ' bytes' : (bytes / 1024).toFixed(bytes < 10240 ? 1 : 0) + ' KB';
  }

  async function downloadJournal(name) {
    const journal = await journals.read(name);
    if (journal) download(name, journal.bytes, 'text/plain');
    else say('The journal ' + name + ' holds no keys yet.', true);
  }

  // The running program's journal first, though it may hold no keys yet.
  async function listJournals() {
    const list = await journals.list();
    const current = running ? thisRun.journal : null;
    const names = list.map(({ name }) => name).filter((name) => name !== current);
    if (current) names.unshift(current);
    const sizes = new Map(list.map(({ name, bytes }) => [name, bytes.length]));
    journalList.replaceChildren(...names.map((name) => {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name;
      const size = document.createElement('span');
      size.className = 'size';
      size.textContent = name === current ? 'this run' : sizeText(sizes.get(name));
      item.append(label, size, button('Download', () => downloadJournal(name)));
      return item;
    }));
    if (names.length === 0) journalList.textContent = 'No journals kept.';
  }

  function offerRescue(name) {
    document.getElementById('rescue-name').textContent = name;
    document.getElementById('rescue-command').textContent =
      'pentra2-headless --keys-file ' + name + ' --until-stop --screen ' + name.replace(/\.keys$/, '') + '-rescued.png';
    rescue.hidden = false;
  }
  document.getElementById('rescue-download').addEventListener('click', () => downloadJournal(thisRun.journal));
  journals.onRefused((name, error) => {
    say('The journal ' + name + ' could not be kept further in this browser (' + error.message + ').', true);
  });

  upload.addEventListener('change', async () => {
    if (running) screen.focus();
    const file = upload.files[0];
    upload.value = '';
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const result = await Pentra2Pictures.pictureOfUpload(module, file.name, bytes);
    if (result.error) {
      say(file.name + ' was not added: ' + result.error, true);
      return;
    }
    try {
      await storePicture(result.name, result.bytes);
    } catch (error) {
      say(file.name + ' was not added: the browser could not keep it (' + error.message + ')', true);
      return;
    }
    if (running) module.FS.writeFile(kPictureFolder + '/' + result.name, result.bytes);
    say(file.name + ' added as ' + result.name + (result.note ? ' (' + result.note + ')' : '') + '.');
  });

  // --- Starting and ending.

  async function start() {
    if (running || !module) return;
    running = true;
    ended = false;
    startArmed = false;
    startButton.hidden = true;
    statusText.textContent = '';
    if (!audio.ctx) openAudio();
    clearTerminal();
    tones.length = 0;
    audio.log.length = 0;
    waits = 0;
    keyQueue.length = 0;
    rescue.hidden = true;
    thisRun.journal = null;
    const keepJournal = journalSetting.checked;
    await prepareDrive(keepJournal);
    screen.focus();
    journals.mirror(keepJournal);
    const run = module.ccall('pentra2_run', 'number', ['number'], [keepJournal ? 1 : 0], { async: true });
    resolveStarted();
    await run;
    journals.mirror(false);
    running = false;
    ended = true;
    startButton.textContent = 'The program has ended. Click or press a key to start again';
    startButton.hidden = false;
    listPictures();
    listJournals();
  }

  startButton.addEventListener('click', (event) => {
    event.preventDefault();
    start();
  });
  // After the end, a key starts again only once released, so the key that
  // answered the program's last question does not.
  document.addEventListener('keyup', () => {
    if (!running) startArmed = true;
  });

  const page = {
    wait, present, bell, tone,
    takeKey: () => keyQueue.shift() || null,
    clearKeys: () => { keyQueue.length = 0; },
    console: writeConsole,
    toneLog: (line) => tones.push(line),
    journalStarted: (name) => {
      thisRun.journal = name;
      listJournals();
    },
    journalEnded: (stoppedByReport) => {
      if (stoppedByReport) offerRescue(thisRun.journal);
    },
    // The drive's free space: the journals never show in the Load list.
    freeBytes: () => (Number.isFinite(store.available) ? store.available + store.journalBytes : kUnmeasuredFreeBytes),
  };

  window.pentra2 = {
    started,
    get ended() { return ended; },
    frame: () => ({
      mode: shown.mode, width: shown.width, height: shown.height,
      pixels: shown.pixels.slice(), palette: shown.palette.map((c) => c.slice()),
    }),
    console: consoleText,
    tones: () => tones.slice(),
    // Beyond the contract, for tests and measurements: the canvas's paints,
    // the program's waits for a frame or a key since it started (the
    // headless runner's frames), and the sound's schedule (page-clock
    // milliseconds and tones in Hz, 0 for silence).
    presented: () => ({ ...presented }),
    waits: () => waits,
    sound: () => audio.log.map((e) => ({ ...e })),
    // The stored key journals, newest first: [{name, size}].
    journals: () => journals.list().then((list) => list.map(({ name, bytes }) => ({ name, size: bytes.length }))),
  };

  createPentra2({ page }).then((m) => {
    module = m;
    module.FS.mkdirTree(kScratch);
    watchDrive(module.FS);
    journals.watch(module.FS);
    listPictures();
    listJournals();
  });
})();
