// The web page in headless chromium against pentra2-headless: the same key
// scripts give the same screens, a saved picture survives a reload, the
// tune's tone log and sound schedule, uploads and downloads of pictures,
// the key journal of a run replayed by the runner; on touch screens the
// keypad's taps give the runner's screens and the page fits the width; the
// key card and palette; the page offline after one visit; undo and redo by
// keys and buttons and going on after a report or a quit give the runner's
// screens of the keys without the commands taken back.
// Also prints the page's start time, size, key latency and idle CPU use.
// The checks are named cases, run in order and each reported ok or FAIL by
// its name; each starts in a browser profile of its own (no pictures, no
// journals, no settings) with a folder of its own. WEB_TEST_CASE=NAME runs
// that case alone.
// usage: node web_test.mjs URL BUILD_DIR REPO_DIR
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launchChromium } from './browser.mjs';

const [url, build, repo] = process.argv.slice(2);
const headless = path.join(build, 'pentra2-headless');
const converter = path.join(build, 'pentra2-pic');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pentra2-web-'));
let caseFolder = scratch;  // the running case's screenshots, downloads and runner folders
let failures = 0;          // the running case's failed checks

function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures += 1;
}

// --- The headless runner and its screens.

let folders = 0;
function drawingFolder() {
  const dir = path.join(caseFolder, 'run' + ++folders);
  fs.mkdirSync(path.join(dir, 'pxpic'), { recursive: true });
  fs.cpSync(path.join(repo, 'pxdat'), path.join(dir, 'pxdat'), { recursive: true });
  return dir;
}

function readIndexedPng(file) {
  const bytes = fs.readFileSync(file);
  let width = 0, height = 0, palette = [];
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') [width, height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
    if (type === 'PLTE') for (let i = 0; i + 2 < body.length; i += 3) palette.push([body[i], body[i + 1], body[i + 2]]);
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const rows = zlib.inflateSync(Buffer.concat(data));
  const pixels = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (width + 1)];
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? pixels[y * width + x - 1] : 0;
      const b = y > 0 ? pixels[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? pixels[(y - 1) * width + x - 1] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predictor = [0, a, b, (a + b) >> 1, paeth][filter];
      pixels[y * width + x] = (rows[y * (width + 1) + 1 + x] + predictor) & 0xff;
    }
  }
  return { width, height, pixels, palette };
}

// The key scripts are pentra2-headless scripts; {Num6} is the keypad's 6
// with Num Lock on, which the runner types as 6.
function runHeadless(dir, script) {
  const screen = path.join(dir, 'screen.png');
  const tones = path.join(dir, 'tones.txt');
  const stdout = execFileSync(headless, ['--dir', dir, '--keys', script.replace(/\{Num(\d)\}/g, '$1'),
                                         '--screen', screen, '--tones', tones], { stdio: ['ignore', 'pipe', 'ignore'] });
  return { frame: readIndexedPng(screen), tones: fs.readFileSync(tones, 'utf8').trim().split('\n'), stdout: String(stdout) };
}

const kNamedKeys = {
  Enter: 'Enter', Esc: 'Escape', Backspace: 'Backspace', Tab: 'Tab', Left: 'ArrowLeft', Right: 'ArrowRight',
  Up: 'ArrowUp', Down: 'ArrowDown', Home: 'Home', End: 'End', Del: 'Delete', Ins: 'Insert',
};

function pageKeys(script) {
  const keys = [];
  for (let i = 0; i < script.length; ++i) {
    if (script[i] !== '{') {
      keys.push(script[i] === ' ' ? 'Space' : script[i]);
      continue;
    }
    const end = script.indexOf('}', i);
    const name = script.slice(i + 1, end);
    i = end;
    const ctrl = name.match(/^Ctrl\+([A-Z])$/);
    const pad = name.match(/^Num(\d)$/);
    keys.push(ctrl ? 'Control+' + ctrl[1].toLowerCase() : pad ? 'Numpad' + pad[1] : kNamedKeys[name]);
  }
  return keys;
}

// The editor and a drawing: lines, circle, colour, step, flood, keypad.
const drawing = '{Enter}666 222 i10{Enter}+++m{Num4}{Num4} 88 c12{Enter}f';
const saveKeys = 'sWEBTEST{Enter}2{Enter}';
// A drawing saved as JOURNAL.PIC, for the key journals.
const journalSession = drawing + 'sJOURNAL{Enter}2{Enter}';

// The folder of the runner after the drawing and its Save.
function savedByRunner() {
  const dir = drawingFolder();
  runHeadless(dir, drawing + saveKeys);
  return dir;
}

// --- The page.

const browser = await launchChromium();
let context = null;
let page = null;
// A browser profile of its own (storage, downloads) and its page, in place
// of the one before.
async function freshProfile(options = { viewport: { width: 1000, height: 900 } }) {
  if (context) await context.close();
  context = await browser.newContext({ ...options, acceptDownloads: true });
  page = await context.newPage();
  page.on('pageerror', (error) => check(false, 'no script error on the page: ' + error.message));
}

async function openAndStart() {
  await page.goto(url);
  await page.waitForFunction(() => window.pentra2 && document.querySelector('#picture-list').childNodes.length > 0);
  await page.click('#start');
  await page.evaluate(() => window.pentra2.started);
}

// Started, and the title well under way (its first waits past), so that
// the keys typed next are the title's and the editor's.
async function openAtTitle() {
  await openAndStart();
  await page.waitForFunction(() => window.pentra2.waits() > 40);
}

// The pictures the page stored under name and the runner wrote into dir are
// the same bytes.
async function sameStoredPicture(name, dir, message) {
  check(JSON.stringify(await storedPicture(name)) === JSON.stringify(Array.from(fs.readFileSync(path.join(dir, 'pxpic', name)))),
        message);
}

// The keypad with Num Lock on goes straight to the browser's input, as the
// driver's own key table types the keypad with Num Lock off.
async function pressNumpad(digit) {
  const cdp = await context.newCDPSession(page);
  const key = { code: 'Numpad' + digit, key: digit, windowsVirtualKeyCode: 96 + Number(digit), location: 3 };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: digit, ...key });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
  await cdp.detach();
}

async function typeKeys(script) {
  for (const key of pageKeys(script)) {
    if (key.startsWith('Numpad')) await pressNumpad(key.slice(6));
    else await page.keyboard.press(key);
  }
}

// Waits until test, run in the page, gives a true value; unlike
// waitForFunction it waits for a Promise that test returns.
async function until(test, arg) {
  for (const deadline = Date.now() + 20000; ;) {
    const value = await page.evaluate(test, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + test);
    await page.waitForTimeout(20);
  }
}

// The program has taken every key and drawn what they did.
async function settled() {
  await until(() => new Promise((resolve) => {
    const before = window.pentra2.presented().count;
    setTimeout(() => resolve(window.pentra2.presented().count === before), 150);
  }));
}

function samePixels(pageFrame, reference, what, skipRows = []) {
  let differ = pageFrame.width !== reference.width || pageFrame.height !== reference.height ? -1 : 0;
  if (differ === 0) {
    for (let i = 0; i < reference.pixels.length; ++i) {
      const y = Math.floor(i / reference.width);
      if (skipRows.some(([top, bottom]) => y >= top && y <= bottom)) continue;
      if (pageFrame.pixels[i] !== reference.pixels[i]) differ += 1;
    }
  }
  const palette = JSON.stringify(pageFrame.palette.slice(0, reference.palette.length)) === JSON.stringify(reference.palette);
  check(differ === 0 && palette, what + (differ ? ` (${differ < 0 ? 'other size' : differ + ' pixels differ'})` : '') +
        (palette ? '' : ' (palette differs)'));
}

async function pageFrame() {
  return page.evaluate(() => {
    const f = window.pentra2.frame();
    return { ...f, pixels: Array.from(f.pixels) };
  });
}

async function downloadOf(control, what) {
  const [file] = await Promise.all([page.waitForEvent('download', { timeout: 5000 }).catch(async (error) => {
    throw new Error(`no download of ${what}: ` + await page.locator('#message').textContent());
  }), control.click()]);
  const to = path.join(caseFolder, file.suggestedFilename());
  await file.saveAs(to);
  return to;
}
function download(item, button) {
  return downloadOf(page.locator('#picture-list li', { hasText: item }).getByRole('button', { name: button, exact: true }),
                    item + ' ' + button);
}

// The drawing typed on the page's editor, once the title is on the canvas.
async function startAndDraw() {
  await openAtTitle();
  await typeKeys('{Enter}');
  await settled();
  await typeKeys(drawing.slice('{Enter}'.length));
  await settled();
}

// The page reloaded, once the picture named is in its list, and started.
async function reloadAndStart(picture) {
  await page.reload();
  await page.waitForFunction((name) => document.querySelector('#picture-list').textContent.includes(name), picture);
  await page.click('#start');
  await page.evaluate(() => window.pentra2.started);
}

// The drawing saved on the page as WEBTEST.PIC, and stored.
async function drawAndSave() {
  await startAndDraw();
  await typeKeys(saveKeys);
  await settled();
  await page.waitForFunction(() => document.querySelector('#picture-list').textContent.includes('WEBTEST.PIC'));
}

// The browser's storage estimate made exact (every byte the page stores),
// leaving 250000 blocks of 4096 bytes beside the pictures, so that a
// journal byte counted as used would take a block off the Load list.
async function exactEstimate() {
  await context.addInitScript(() => {
    navigator.storage.estimate = () => new Promise((resolve, reject) => {
      const open = indexedDB.open('pentra2');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const bytes = { PXPIC: 0 };
        const stores = [...db.objectStoreNames];
        const done = () => {
          db.close();
          resolve({ usage: Object.values(bytes).reduce((a, b) => a + b, 0), quota: 4096 * 250000 + bytes.PXPIC });
        };
        if (stores.length === 0) return done();
        const tx = db.transaction(stores, 'readonly');
        for (const name of stores) {
          bytes[name] = 0;
          tx.objectStore(name).getAll().onsuccess = (e) => { for (const v of e.target.result) bytes[name] += v.byteLength; };
        }
        tx.oncomplete = done;
      };
    });
  });
}

// The report's key prompt answered: the page's go-on panel (with a journal)
// or the end.
async function answerReport() {
  await page.waitForFunction(() => /Hit any key to return to system/.test(window.pentra2.console()));
  // The program drops keys typed in the first frames after the report.
  await page.waitForTimeout(300);
  // The report's screen, kept before a message is drawn over it.
  await page.evaluate(() => { window.reportFrame = window.pentra2.frame(); });
  await typeKeys('{Enter}');
  await page.waitForFunction(() => window.pentra2.ended || !document.querySelector('#go-on').hidden);
}

// The report answered, and the go-on panel's End.
async function endAfterReport() {
  await answerReport();
  if (await page.locator('#go-on').isVisible()) await page.click('#go-on-no');
  await page.waitForFunction(() => window.pentra2.ended);
}

// The Load list after the journal's drawing and Save, with the exact
// storage estimate, with key journals on or off.
async function loadListAfterSession(keepJournal) {
  await exactEstimate();
  await page.goto(url);
  await page.waitForFunction(() => window.pentra2 && document.querySelector('#journal-list').childNodes.length > 0);
  if (!keepJournal) await page.uncheck('#journal-on');
  await page.click('#start');
  await page.evaluate(() => window.pentra2.started);
  await typeKeys(journalSession);
  await settled();
  await page.waitForFunction(() => document.querySelector('#picture-list').textContent.includes('JOURNAL.PIC'));
  await typeKeys('l');
  await settled();
  return pageFrame();
}

// --- Touch screens.

// A phone's or tablet's browser: touch events, the mobile viewport.
function touchScreen(width, height) {
  return { viewport: { width, height }, hasTouch: true, isMobile: true };
}

// The page no wider than the viewport, and the screen and the keypad in it.
async function fitsTheWidth(what) {
  const sizes = await page.evaluate(() => {
    const inWidth = (element) => {
      const box = element.getBoundingClientRect();
      return box.width > 0 && box.left >= 0 && box.right <= innerWidth;
    };
    return { scroll: document.documentElement.scrollWidth, viewport: innerWidth,
             screen: inWidth(document.querySelector('#screen')), keypad: inWidth(document.querySelector('#keypad')) };
  });
  check(sizes.scroll <= sizes.viewport && sizes.screen && sizes.keypad,
        `${what}: the page fits the width, the screen and the keypad in view (${JSON.stringify(sizes)})`);
}

async function centreOf(selector) {
  await page.locator(selector).scrollIntoViewIfNeeded();
  const box = await page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// The keypad's key for a key of pageKeys.
function keypadCode(key) {
  const named = { Space: 'Space', Enter: 'Enter', Escape: 'Escape', Backspace: 'Backspace', '+': 'Equal', '-': 'Minus' };
  if (named[key]) return named[key];
  return /^\d$/.test(key) ? 'Digit' + key : 'Key' + key.toUpperCase();
}

// A key script tapped on the keypad with the browser's touch screen.
async function tapKeys(script) {
  for (const key of pageKeys(script)) {
    const { x, y } = await centreOf(`#keypad button[data-code="${keypadCode(key)}"]`);
    await page.touchscreen.tap(x, y);
  }
}

// The keypad's key of a code (F9 is Undo, F10 Redo) tapped.
async function tapCode(code) {
  const { x, y } = await centreOf(`#keypad button[data-code="${code}"]`);
  await page.touchscreen.tap(x, y);
}

// A keypad key held down by a finger for ms.
async function holdKey(key, ms) {
  const { x, y } = await centreOf(`#keypad button[data-code="${keypadCode(key)}"]`);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await page.waitForTimeout(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// A house: its walls and floor, then the roof from the bottom left corner.
const house = ' 666666  222222  444444  888888  666888  666222 ';

// --- The help.

// The key card's lines as the page shows them: groups and [keys, what they
// do], without the window's own keys.
function keyCardLines() {
  return fs.readFileSync(path.join(repo, 'src', 'host', 'help', 'key_card.txt'), 'utf8').split('\n')
    .filter((line) => line.startsWith('## ') || (line.includes('\t') && !line.startsWith('#') && !line.endsWith('\twindow')))
    .map((line) => (line.startsWith('## ') ? line.slice(3) : line));
}

async function shownKeyCard() {
  return page.evaluate(() => [...document.querySelectorAll('#key-card h3, #key-card dt')]
    .map((e) => (e.tagName === 'DT' ? e.textContent + '\t' + e.nextElementSibling.textContent : e.textContent)));
}

// The page's python server, of its own, for a case that stops it.
async function ownServer() {
  const port = 20000 + Math.floor(Math.random() * 20000);
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory',
                                   path.join(repo, 'build-web')], { stdio: 'ignore' });
  const address = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; ++i) {
    if (await fetch(address).then(() => true, () => false)) break;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const stop = () => new Promise((resolve) => {
    server.on('exit', resolve);
    server.kill();
  });
  return { address, stop };
}


// --- Undo, redo and going on.

// Draw, circle, colour, Save, draw more: each key after the title's Enter
// starts a command (the circle's radius and the Save's name and border are
// its questions').
const undoCommands = ['6', '6', 'i10{Enter}', 'c12{Enter}', 'sUNDO{Enter}2{Enter}', '8', '8'];
function commandsKeys(count) {
  return '{Enter}' + undoCommands.slice(0, count).join('');
}

// A host key or button that starts a new run: the page's message says
// what it did, and the new run has drawn its screen.
async function restartedBy(press, message) {
  await page.evaluate(() => { document.querySelector('#status').textContent = ''; });
  await press();
  await page.waitForFunction((text) => document.querySelector('#status').textContent === text, message);
  await settled();
}

// The picture stored in the browser, as its .PIC download.
async function storedPicture(name) {
  return Array.from(fs.readFileSync(await download(name, '.PIC')));
}

// --- The cases.

const cases = [
  {
    // The title, at the frame the page shows: the runner shows the same after
    // as many frames (its waits) as the page's program has waited, less one.
    name: 'title',
    run: async () => {
      await openAndStart();
      await page.waitForFunction(() => window.pentra2.frame().mode === 0x13 && window.pentra2.presented().count > 0);
      const titleAt = await page.evaluate(() => window.pentra2.presented().at);
      const sizes = ['pentra2.js', 'pentra2.wasm'].map((f) => fs.statSync(path.join(repo, 'build-web', f)).size);
      console.log(`measure: page opened -> title on the canvas ${titleAt.toFixed(0)} ms (the start click included)`);
      console.log(`measure: pentra2.js ${sizes[0]} + pentra2.wasm ${sizes[1]} = ${((sizes[0] + sizes[1]) / 1024).toFixed(0)} KiB`);
      await page.waitForFunction(() => window.pentra2.waits() > 40);
      const title = await page.evaluate(() => {
        const f = window.pentra2.frame();
        return { ...f, pixels: Array.from(f.pixels), waits: window.pentra2.waits() };
      });
      samePixels(title, runHeadless(drawingFolder(), `{wait ${title.waits - 1}}`).frame, 'title screen as in the runner');
      await page.screenshot({ path: path.join(caseFolder, 'page-title.png') });
    },
  },
  {
    // The title's tune: the same tone log, each note scheduled for exactly its ticks.
    name: 'tune',
    run: async () => {
      await openAndStart();
      await page.waitForFunction(() => window.pentra2.tones().length >= 26 && window.pentra2.waits() > 400);
      const reference = runHeadless(drawingFolder(), '{wait 420}');
      const tones = await page.evaluate(() => window.pentra2.tones());
      check(JSON.stringify(tones) === JSON.stringify(reference.tones), `tone log of the tune as in the runner (${tones.length} entries)`);
      const sound = await page.evaluate(() => window.pentra2.sound());
      const kTickMs = 2048 / 1193182 * 1000;
      let exact = sound.length >= 2;
      const notes = reference.tones.map((line) => Number(line.split(' ').pop()));
      for (let i = 1; i < sound.length && i < notes.length; ++i) {
        const ticks = (sound[i].atMs - sound[i - 1].atMs) / kTickMs;
        if (Math.abs(ticks - notes[i - 1]) > 1e-6) exact = false;
      }
      sound.forEach(({ hz }, i) => {
        const [kind, divisor] = (reference.tones[i] || '').split(' ');
        const wanted = kind === 'tone' ? 1193182 / Number(divisor) : 0;
        if (Math.abs(hz - wanted) > wanted * 0.01 || (wanted === 0 && hz !== 0)) exact = false;
      });
      if (!exact) console.log(JSON.stringify(sound), JSON.stringify(notes));
      check(exact, 'every note of the tune sounds at its pitch for its whole ticks');
    },
  },
  {
    // The editor's screen; then key press to the changed canvas (the cursor
    // moves), and the idle editor's share of a core: measured, not passed or
    // failed, once the title's tune has ended.
    name: 'editor',
    run: async () => {
      await openAndStart();
      await page.waitForFunction(() => window.pentra2.tones().length >= 26 && window.pentra2.waits() > 400);
      await typeKeys('{Enter}');
      await settled();
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}').frame, 'editor screen as in the runner');
      await page.evaluate(() => document.addEventListener('keydown', (e) => { window.lastKeyAt = e.timeStamp; }, true));
      const latencies = [];
      for (let i = 0; i < 12; ++i) {
        const before = await page.evaluate(() => window.pentra2.presented().count);
        await page.keyboard.press(i % 2 ? '4' : '6');
        latencies.push(await page.evaluate((count) => new Promise((resolve) => {
          const look = () => (window.pentra2.presented().count > count
            ? resolve(window.pentra2.presented().at - window.lastKeyAt) : requestAnimationFrame(look));
          look();
        }), before));
      }
      latencies.sort((a, b) => a - b);
      const median = latencies[latencies.length >> 1];
      console.log(`measure: key -> canvas changed, median ${median.toFixed(1)} ms (${(median / (1000 / 60)).toFixed(2)} frames of 60 Hz), max ${latencies[latencies.length - 1].toFixed(1)} ms`);
      const metrics = await context.newCDPSession(page);
      await metrics.send('Performance.enable');
      const taskTime = async () => (await metrics.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
      const [cpu0, wall0] = [await taskTime(), Date.now()];
      await page.waitForTimeout(2000);
      const idle = (await taskTime() - cpu0) / ((Date.now() - wall0) / 1000);
      console.log(`measure: idle editor uses ${(idle * 100).toFixed(2)} % of a core (page main thread)`);
      await metrics.detach();
    },
  },
  {
    name: 'drawing',
    run: async () => {
      await startAndDraw();
      samePixels(await pageFrame(), runHeadless(drawingFolder(), drawing).frame, 'drawing as in the runner');
      await page.screenshot({ path: path.join(caseFolder, 'page-drawing.png') });
    },
  },
  {
    // Save, reload the page, start again, Load: the picture comes back.
    name: 'save-reload-load',
    run: async () => {
      await drawAndSave();
      const saved = savedByRunner();
      await reloadAndStart('WEBTEST.PIC');
      await typeKeys('{Enter}l');
      await settled();
      // The free space line (text row 3 of the list, 16 pixels a row) is the drive's own.
      samePixels(await pageFrame(), runHeadless(saved, '{Enter}l').frame, 'Load list as in the runner (free space row aside)', [[32, 47]]);
      await page.screenshot({ path: path.join(caseFolder, 'page-load.png') });
      await typeKeys('WEBTEST{Enter}');
      await settled();
      samePixels(await pageFrame(), runHeadless(saved, '{Enter}lWEBTEST{Enter}').frame, 'picture loaded after a page reload');
    },
  },
  {
    // Downloads: the .PIC as saved by the runner, the PNG as pentra2-pic to-png.
    name: 'downloads',
    run: async () => {
      await drawAndSave();
      const savedPic = path.join(savedByRunner(), 'pxpic', 'WEBTEST.PIC');
      check(fs.readFileSync(await download('WEBTEST.PIC', '.PIC')).equals(fs.readFileSync(savedPic)), 'the .PIC download is the saved file');
      const pngDownload = await download('WEBTEST.PIC', 'PNG');
      const converted = path.join(caseFolder, 'converted.png');
      execFileSync(converter, ['to-png', savedPic, converted]);
      const [got, want] = [readIndexedPng(pngDownload), readIndexedPng(converted)];
      check(path.basename(pngDownload) === 'WEBTEST.png' && got.width === want.width && Buffer.from(got.pixels).equals(Buffer.from(want.pixels)) &&
            JSON.stringify(got.palette) === JSON.stringify(want.palette), 'the PNG download has the converter\'s pixels and palette');
    },
  },
  {
    // Uploads while the program runs: a PNG becomes the converter's picture
    // file under the name from-png --out-dir gives it in a folder of the
    // stored pictures, with --fit and --dither when those are ticked; a
    // file that is neither is refused and nothing changes. A long name
    // keeps clear of its row's buttons.
    name: 'uploads',
    run: async () => {
      await openAndStart();
      const savedPic = path.join(savedByRunner(), 'pxpic', 'WEBTEST.PIC');
      const rgbPng = path.join(caseFolder, 'a sunny valley.png');
      execFileSync(converter, ['to-png', savedPic, rgbPng, '--scale', '4']);
      const outDir = path.join(caseFolder, 'converted');
      // The converter's picture of the PNG in outDir with these options: its name and bytes.
      const converted = (options) => {
        const before = new Set(fs.existsSync(outDir) ? fs.readdirSync(outDir) : []);
        execFileSync(converter, ['from-png', rgbPng, '--out-dir', outDir, ...options], { stdio: 'ignore' });
        const name = fs.readdirSync(outDir).find((n) => !before.has(n));
        return { name, bytes: fs.readFileSync(path.join(outDir, name)) };
      };
      for (const [fit, dither] of [[false, false], [true, true], [true, false]]) {
        const expected = converted([...(fit ? ['--fit'] : []), ...(dither ? ['--dither'] : [])]);
        await page.setChecked('#upload-fit', fit);
        await page.setChecked('#upload-dither', dither);
        await page.evaluate(() => { document.querySelector('#message').textContent = ''; });
        await page.setInputFiles('#upload', rgbPng);
        await page.waitForFunction(() => /added as/.test(document.querySelector('#message').textContent));
        const what = `a PNG upload${fit ? ' with --fit' : ''}${dither ? ' with --dither' : ''}`;
        check(fs.readFileSync(await download(expected.name, '.PIC')).equals(expected.bytes),
              `${what} is stored as pentra2-pic from-png --out-dir converts it, as ${expected.name}`);
      }
      const row = page.locator('#picture-list li', { hasText: 'ASUNNY~1.PIC' });
      const [label, firstButton] = [await row.locator('.name').boundingBox(), await row.getByRole('button').first().boundingBox()];
      check(label.x + label.width <= firstButton.x, 'a shortened name ends before the buttons of its row');
      await page.setInputFiles('#upload', { name: 'notes.pic', mimeType: 'text/plain', buffer: Buffer.from('hello\r\nworld\r\n') });
      await page.waitForFunction(() => /not added/.test(document.querySelector('#message').textContent));
      const listAfter = await page.locator('#picture-list').textContent();
      check(listAfter.includes('ASUNNY~3.PIC') && !listAfter.includes('NOTES.PIC') && !listAfter.includes('notes.pic'),
            'a file that is no picture is refused: ' + await page.locator('#message').textContent());
    },
  },
  {
    // A save beyond the browser's storage ends in the disk-full report, and
    // the picture stored before stays as it was. The browser is made to
    // report 300 bytes of space left.
    name: 'disk-full',
    run: async () => {
      await drawAndSave();
      const savedPic = path.join(savedByRunner(), 'pxpic', 'WEBTEST.PIC');
      await page.addInitScript(() => {
        const estimate = navigator.storage.estimate.bind(navigator.storage);
        navigator.storage.estimate = () => estimate().then(({ usage }) => ({ usage, quota: usage + 300 }));
      });
      await reloadAndStart('WEBTEST.PIC');
      await typeKeys('{Enter}666 222 sWEBTEST{Enter}15{Enter}');
      await page.waitForFunction(() => /Disk full/.test(window.pentra2.console()));
      check(fs.readFileSync(await download('WEBTEST.PIC', '.PIC')).equals(fs.readFileSync(savedPic)),
            'a save beyond the storage space reports "Disk full" and keeps the stored picture');
      await endAfterReport();
      check(true, 'the report and its key prompt are in the text panel, a key then ends the program');
    },
  },
  {
    // A save the browser itself refuses for want of room: the origin's quota
    // set just above what it uses, while the storage estimate the page reads
    // still shows room for the picture. The program reports "Disk full", and
    // the picture stored before is kept: after a reload Load shows it.
    name: 'quota-refusal',
    run: async () => {
      await page.goto(url);
      await page.waitForFunction(() => window.pentra2 && document.querySelector('#journal-list').childNodes.length > 0);
      // Only the pictures are stored.
      await page.uncheck('#journal-on');
      // The browser takes its measure of the room left at the first write,
      // so the quota is set before it: room for a small picture, not for
      // a drawing.
      const origin = new URL(url).origin;
      const cdp = await context.newCDPSession(page);
      const { usage } = await cdp.send('Storage.getUsageAndQuota', { origin });
      await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: usage + 8192 });
      await page.click('#start');
      await page.evaluate(() => window.pentra2.started);
      await page.waitForFunction(() => window.pentra2.waits() > 40);
      await typeKeys('{Enter}');
      await settled();
      await typeKeys('sKEEP{Enter}2{Enter}');
      await settled();
      await page.waitForFunction(() => document.querySelector('#picture-list').textContent.includes('KEEP.PIC'));
      const kept = fs.readFileSync(await download('KEEP.PIC', '.PIC'));
      const estimate = await page.evaluate(() => navigator.storage.estimate());
      check(estimate.quota - estimate.usage > 1 << 20, 'the estimate the page reads still shows room: the refusal to come is the browser\'s own');
      await typeKeys(drawing.slice('{Enter}'.length) + 'sKEEP{Enter}15{Enter}');
      await page.waitForFunction(() => /Hit any key/.test(window.pentra2.console()) || window.pentra2.ended, null, { timeout: 10000 })
        .catch(() => {});
      const report = await page.evaluate(() => window.pentra2.console());
      check(/Disk full/.test(report), 'a save the browser refuses ends in the program\'s "Disk full" report ' +
            `(the estimate showed ${estimate.quota - estimate.usage} bytes free): ${JSON.stringify(report.slice(-100))}`);
      check(fs.readFileSync(await download('KEEP.PIC', '.PIC')).equals(kept), 'the picture stored before the refused save is kept');
      if (/Hit any key/.test(report)) await endAfterReport();
      await cdp.send('Storage.overrideQuotaForOrigin', { origin });
      await cdp.detach();
      await reloadAndStart('KEEP.PIC');
      await typeKeys('{Enter}lKEEP{Enter}');
      await settled();
      const dir = drawingFolder();
      fs.writeFileSync(path.join(dir, 'pxpic', 'KEEP.PIC'), kept);
      samePixels(await pageFrame(), runHeadless(dir, '{Enter}lKEEP{Enter}').frame, 'after a reload Load shows the picture stored before');
    },
  },
  {
    // Two tabs of one browser share the pictures: while one runs the
    // program, a start in the other is refused with the reason on the page;
    // once the first has ended, the second starts.
    name: 'two-tabs',
    run: async () => {
      await openAndStart();
      const second = await context.newPage();
      second.on('pageerror', (error) => check(false, 'no script error on the second page: ' + error.message));
      await second.goto(url);
      await second.waitForFunction(() => window.pentra2 && document.querySelector('#picture-list').childNodes.length > 0);
      await second.click('#start');
      await second.waitForFunction(() => /another tab/.test(document.querySelector('#start').textContent));
      const refusedStart = await second.evaluate(() => ({
        text: document.querySelector('#start').textContent, visible: !document.querySelector('#start').hidden,
        waits: window.pentra2.waits(),
      }));
      check(refusedStart.visible && refusedStart.waits === 0,
            'a start while another tab runs the program is refused and says why: ' + refusedStart.text);
      await typeKeys('{Enter}q');
      await page.waitForSelector('#go-on:not([hidden])');
      await page.click('#go-on-no');
      await page.waitForFunction(() => window.pentra2.ended);
      await second.click('#start');
      await second.evaluate(() => window.pentra2.started);
      await second.waitForFunction(() => window.pentra2.waits() > 5);
      check(true, 'once the first tab\'s program has ended, the second tab starts it');
      await page.click('#start');
      await page.waitForFunction(() => /another tab/.test(document.querySelector('#start').textContent));
      check(await page.evaluate(() => window.pentra2.ended && !document.querySelector('#start').hidden),
            'the first tab is refused in turn while the second runs');
      await second.close();
    },
  },
  {
    // A wait at the title, a drawing, a Save and a fatal Load with real keys;
    // the journal the page offers after the report, replayed by the runner,
    // shows the title as it was when Enter came (the journal keeps the waits),
    // the same report screen before its last key (the one that answered the
    // report), and saves the same picture file; the command the page gives
    // writes the screen before the fatal Load. The replay runs on a terminal,
    // as the page's text panel is one: the report is then written on the
    // screen too.
    name: 'journal-replay',
    run: async () => {
      await exactEstimate();
      await openAtTitle();
      // Seen before the page's own key handler, which runs the program on.
      await page.evaluate(() => window.addEventListener('keydown', () => {
        window.titleAtKey = window.titleAtKey || window.pentra2.frame();
      }, true));
      await typeKeys(journalSession);
      const titleAtKey = await page.evaluate(() => ({ ...window.titleAtKey, pixels: Array.from(window.titleAtKey.pixels) }));
      await settled();
      await page.waitForFunction(() => document.querySelector('#picture-list').textContent.includes('JOURNAL.PIC'));
      const lastGood = await pageFrame();
      await typeKeys('l');
      await settled();
      await typeKeys('NOSUCH{Enter}');
      await answerReport();
      // The report's screen, before the go-on panel's message is drawn over it.
      const endFrame = await page.evaluate(() => ({ ...window.reportFrame, pixels: Array.from(window.reportFrame.pixels) }));
      check(await page.locator('#go-on').isVisible() &&
            /^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(-\d+)?\.keys$/.test(await page.locator('#go-on-journal').textContent()),
            'after the report the page offers going on and the journal: ' + await page.locator('#go-on-journal').textContent());
      const journal = await downloadOf(page.locator('#go-on-download'), 'the journal');
      const command = `pentra2-headless --keys-file ${path.basename(journal)} --until-stop --screen rescued.png`;
      await page.waitForFunction((name) => document.querySelector('#journal-list').textContent.includes(name), path.basename(journal));
      await page.screenshot({ path: path.join(caseFolder, 'page-journals.png'), fullPage: true });
      const replayed = drawingFolder();
      const snapped = path.join(replayed, 'snapped.keys');
      fs.writeFileSync(snapped, fs.readFileSync(journal, 'utf8').replace('{Enter}', '{snap title.png}{Enter}')
        .replace(/\{Enter\}\n$/, '{snap end.png}{Enter}\n'));
      execFileSync('script', ['-qec', `"${headless}" --dir . --keys-file snapped.keys`, '/dev/null'], { cwd: replayed, stdio: 'ignore' });
      samePixels(titleAtKey, readIndexedPng(path.join(replayed, 'title.png')), 'the journal replayed by the runner shows the title as the page did when Enter came');
      samePixels(endFrame, readIndexedPng(path.join(replayed, 'end.png')), 'the journal replayed by the runner shows the page\'s last screen');
      check(fs.readFileSync(await download('JOURNAL.PIC', '.PIC')).equals(fs.readFileSync(path.join(replayed, 'pxpic', 'JOURNAL.PIC'))),
            'the replay saves the page\'s picture file');
      const rescued = drawingFolder();
      fs.copyFileSync(journal, path.join(rescued, path.basename(journal)));
      execFileSync('sh', ['-c', command.replace(/^pentra2-headless/, '"$0"'), headless], { cwd: rescued, stdio: 'ignore' });
      samePixels(lastGood, readIndexedPng(path.join(rescued, command.split(' ').pop())),
                 'the page\'s command writes the screen before the fatal Load');
    },
  },
  {
    // The same session with journals on and, in another profile, off: the
    // same Load list, free space included, and with them off no journal stored.
    name: 'journals-off',
    run: async () => {
      const withJournal = await loadListAfterSession(true);
      await freshProfile();
      samePixels(await loadListAfterSession(false), withJournal, 'the Load list is the same without a journal as with one');
      await typeKeys('NOSUCH{Enter}');
      await endAfterReport();
      check((await page.evaluate(() => window.pentra2.journals())).length === 0 && !await page.locator('#go-on').isVisible(),
            'with journals off no journal is stored or offered (nor going on, which needs one)');
    },
  },
  {
    // With 20 journals stored, a run keeps the newest 19 and its own.
    name: 'journals-kept',
    run: async () => {
      await page.goto(url);
      await page.waitForFunction(() => window.pentra2 && document.querySelector('#journal-list').childNodes.length > 0);
      await page.evaluate(() => new Promise((resolve, reject) => {
        const open = indexedDB.open('pentra2');
        open.onsuccess = () => {
          const tx = open.result.transaction('journals', 'readwrite');
          for (let i = 0; i < 20; ++i) tx.objectStore('journals').put(new TextEncoder().encode('{Enter}q\n'), [`2000-01-01_00-00-${String(i).padStart(2, '0')}.keys`, 0]);
          tx.oncomplete = () => { open.result.close(); resolve(); };
          tx.onerror = () => reject(tx.error);
        };
      }));
      await page.click('#start');
      await page.evaluate(() => window.pentra2.started);
      await typeKeys('{Enter}');
      await until(() => window.pentra2.journals().then((list) => list.length === 20 && !list[0].name.startsWith('2000-')));
      const kept = (await page.evaluate(() => window.pentra2.journals())).map((j) => j.name);
      const keptOk = !kept.includes('2000-01-01_00-00-00.keys') && kept.includes('2000-01-01_00-00-01.keys');
      check(keptOk, 'a run with 20 journals stored removes the oldest: the last 20 are kept' + (keptOk ? '' : ': ' + kept.join(' ')));
    },
  },
  {
    // A drawing lost to a q in an earlier visit, then 25 moves and 21 undos:
    // the runs of the session count as one for the last 20, in this visit
    // and at the next start (their records are stored with them).
    name: 'journals-chained',
    run: async () => {
      const lost = '2000-01-01_00-00-00.keys';
      await page.goto(url);
      await page.waitForFunction(() => window.pentra2 && document.querySelector('#journal-list').childNodes.length > 0);
      await page.evaluate((name) => new Promise((resolve, reject) => {
        const open = indexedDB.open('pentra2');
        open.onsuccess = () => {
          const tx = open.result.transaction('journals', 'readwrite');
          tx.objectStore('journals').put(new TextEncoder().encode('{Enter}666 q\n'), [name, 0]);
          tx.oncomplete = () => { open.result.close(); resolve(); };
          tx.onerror = () => reject(tx.error);
        };
      }), lost);
      await page.click('#start');
      await page.evaluate(() => window.pentra2.started);
      await page.waitForFunction(() => window.pentra2.waits() > 40);
      await typeKeys('{Enter}' + '6'.repeat(25));
      await settled();
      for (let undo = 0; undo < 21; ++undo) await restartedBy(() => page.keyboard.press('F9'), 'Undone: move');
      const session = await until(() => window.pentra2.journals().then((list) => list.length === 23 && list));
      check(session.some((journal) => journal.name === lost), 'after 21 undos the journal of the earlier visit is kept');
      await page.reload();
      await page.waitForFunction(() => window.pentra2 && document.querySelector('#journal-list').childNodes.length > 0);
      await page.click('#start');
      await page.evaluate(() => window.pentra2.started);
      await typeKeys('{Enter}');
      const next = await until((before) => window.pentra2.journals().then((list) => list.length !== before && list), session.length);
      const names = next.map((journal) => journal.name);
      check(names.length === 24 && session.every((journal) => names.includes(journal.name)),
            'at the next start the session is still one: every journal kept, ' + names.length + ' of 24');
    },
  },
  {
    // The tab reloaded in the middle of a run, once its last keys are
    // stored: its journal holds every key.
    name: 'journal-reload',
    run: async () => {
      await openAndStart();
      await typeKeys('{Enter}');
      const [newest] = await until(() => window.pentra2.journals().then((list) => list.length === 1 && list));
      await typeKeys('666');
      await until((least) => window.pentra2.journals().then((list) => list[0].size >= least), newest.size + 6);
      await page.reload();
      await page.waitForFunction((name) => document.querySelector('#journal-list').textContent.includes(name), newest.name);
      const cut = fs.readFileSync(await downloadOf(page.locator('#journal-list li', { hasText: newest.name }).getByRole('button'), newest.name), 'utf8');
      check(/^(\{wait \d+\})?\{Enter\}\n(\{wait \d+\})?6\n(\{wait \d+\})?6\n(\{wait \d+\})?6\n$/.test(cut),
            'a journal is kept key by key: after a reload in the middle of a run it holds every key: ' + JSON.stringify(cut));
    },
  },
  {
    // On a phone upright and on its side: the page fits the width; the
    // keypad's taps get past the title, draw a house, answer the colour's
    // question, and a held move repeats as a held key does; a name typed
    // with the device's keyboard and the border tapped save the picture:
    // the same screens and file as the runner's with the same keys.
    name: 'touch',
    run: async () => {
      for (const [width, height] of [[390, 844], [844, 390]]) {
        const size = `${width}x${height}`;
        await freshProfile(touchScreen(width, height));
        await page.goto(url);
        await page.waitForFunction(() => window.pentra2 && document.querySelector('#picture-list').childNodes.length > 0);
        await fitsTheWidth(size + ' before the start');
        const start = await centreOf('#start');
        await page.touchscreen.tap(start.x, start.y);
        await page.evaluate(() => window.pentra2.started);
        await page.waitForFunction(() => window.pentra2.waits() > 40);
        await tapKeys('{Enter}');
        await settled();
        samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}').frame, size + ': a tap on Enter gets past the title');
        const drawn = '{Enter}' + house + 'c12{Enter}';
        await tapKeys(drawn.slice('{Enter}'.length));
        await settled();
        samePixels(await pageFrame(), runHeadless(drawingFolder(), drawn).frame, size + ': a house drawn and a colour asked for with taps');
        await page.screenshot({ path: path.join(caseFolder, `house-${size}.png`) });
        await holdKey('6', 700);
        await settled();
        const held = await pageFrame();
        const moves = [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14].find((n) => {
          const frame = runHeadless(drawingFolder(), drawn + '6'.repeat(n)).frame;
          return Buffer.from(frame.pixels).equals(Buffer.from(held.pixels));
        });
        check(moves !== undefined, `${size}: a move held down repeats (${moves} moves, as the runner's)`);
        const keysSoFar = drawn + '6'.repeat(moves || 1);
        await tapKeys('s');
        const field = await centreOf('#keypad-text');
        await page.touchscreen.tap(field.x, field.y);
        // A letter typed too many and rubbed out.
        await page.keyboard.type('touchx');
        await page.keyboard.press('Backspace');
        await page.keyboard.press('Enter');
        await tapKeys('2{Enter}');
        await settled();
        await page.waitForFunction(() => document.querySelector('#picture-list').textContent.includes('TOUCH.PIC'));
        const saved = drawingFolder();
        samePixels(await pageFrame(), runHeadless(saved, keysSoFar + 'stouchx{Backspace}{Enter}2{Enter}').frame,
                   size + ': Save with the name typed on the device keyboard and the border tapped');
        check(fs.readFileSync(await download('TOUCH.PIC', '.PIC')).equals(fs.readFileSync(path.join(saved, 'pxpic', 'TOUCH.PIC'))),
              size + ': the saved picture is the runner\'s file');
        await fitsTheWidth(size + ' after the drawing');
      }
      for (const [width, height] of [[360, 640], [768, 1024], [1024, 768]]) {
        await freshProfile(touchScreen(width, height));
        await page.goto(url);
        await page.waitForFunction(() => window.pentra2 && document.querySelector('#picture-list').childNodes.length > 0);
        await page.click('#palette-fold summary');
        await page.waitForFunction(() => document.querySelectorAll('#palette span').length === 256);
        await fitsTheWidth(`${width}x${height} with the key card and the palette open`);
      }
    },
  },
  {
    // The key card is the file's, group by group and key by key; the
    // palette is the converter's default palette with each colour's
    // number; each folds and stays as left; the hint shows until it is
    // dismissed.
    name: 'help',
    run: async () => {
      await page.goto(url);
      await page.waitForFunction(() => window.pentra2 && document.querySelector('#picture-list').childNodes.length > 0);
      check(await page.locator('#hint').isVisible(), 'the first visit shows the hint');
      const card = await shownKeyCard();
      check(JSON.stringify(card) === JSON.stringify(keyCardLines()) && await page.locator('#key-card').isVisible(),
            'the key card shows key_card.txt');
      check(!card.some((line) => line.startsWith('F12')), 'the key card leaves out the window\'s F12 screenshot');
      check(!await page.locator('#palette').isVisible(), 'the palette is folded at first');
      await page.click('#palette-fold summary');
      await page.waitForFunction(() => document.querySelectorAll('#palette span').length === 256);
      const palettePng = path.join(caseFolder, 'palette.png');
      execFileSync(converter, ['palette', palettePng]);
      const wanted = readIndexedPng(palettePng).palette.map(([r, g, b], i) => `${i} rgb(${r}, ${g}, ${b})`);
      const shown = await page.evaluate(() => [...document.querySelectorAll('#palette span')]
        .map((cell) => cell.textContent + ' ' + cell.style.background));
      check(await page.locator('#palette').isVisible() && JSON.stringify(shown) === JSON.stringify(wanted),
            `the palette shows the 256 colours of pentra2-pic palette with their numbers (${shown.length} shown)`);
      await page.click('#key-card-fold summary');
      check(!await page.locator('#key-card').isVisible(), 'the key card folds');
      // The fold is kept once its toggle event has run.
      await page.waitForFunction(() => /"keys":false/.test(localStorage.getItem('pentra2.help')));
      await page.reload();
      await page.waitForFunction(() => window.pentra2 && document.querySelector('#palette').childNodes.length > 0);
      const after = [!await page.locator('#key-card').isVisible(), await page.locator('#palette').isVisible(),
                     await page.locator('#hint').isVisible()];
      check(after.every(Boolean), 'after a reload the folds are as left, the hint is still there ' + JSON.stringify(after));
      await page.click('#hint-close');
      await page.reload();
      await page.waitForFunction(() => window.pentra2);
      check(!await page.locator('#hint').isVisible(), 'a dismissed hint stays away');
      // F1 and F2 fold the card and the palette; the program sees neither:
      // at the title, a key it took would start the editor.
      await page.click('#start');
      await page.evaluate(() => window.pentra2.started);
      await page.waitForFunction(() => window.pentra2.waits() > 40);
      await page.focus('#screen');
      await page.keyboard.press('F1');
      await page.keyboard.press('F2');
      await page.waitForFunction(() => window.pentra2.waits() > 80);
      const folds = [await page.locator('#key-card').isVisible(), !await page.locator('#palette').isVisible()];
      check(folds.every(Boolean), 'F1 unfolds the key card, F2 folds the palette ' + JSON.stringify(folds));
      const title = await page.evaluate(() => {
        const f = window.pentra2.frame();
        return { ...f, pixels: Array.from(f.pixels), waits: window.pentra2.waits() };
      });
      samePixels(title, runHeadless(drawingFolder(), `{wait ${title.waits - 1}}`).frame,
                 'after F1 and F2 the program is still at its title (it took neither)');
    },
  },
  {
    // Opened as a file the page says in one line how to serve it.
    name: 'file-page',
    run: async () => {
      const filePage = await context.newPage();
      await filePage.goto('file://' + path.join(repo, 'build-web', 'index.html'));
      const line = await filePage.evaluate(() => ({
        text: document.querySelector('#hint-text').textContent,
        lines: document.querySelector('#hint-text').getClientRects().length,
        shown: !document.querySelector('#hint').hidden,
        startDisabled: document.querySelector('#start').disabled,
      }));
      check(line.shown && line.lines === 1 && line.text.includes('scripts/web --serve') && line.startDisabled,
            'a page opened as a file says in one line to use scripts/web --serve: ' + line.text);
      await filePage.close();
    },
  },
  {
    // After one visit the page opens and runs with its server stopped; the
    // browser finds it installable.
    name: 'offline',
    run: async () => {
      const server = await ownServer();
      try {
        await page.goto(server.address);
        await page.waitForFunction(() => window.pentra2 && document.querySelector('#picture-list').childNodes.length > 0);
        // The service worker controls the page once it has kept the files.
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
        const cdp = await context.newCDPSession(page);
        // The driver's profiles are incognito ones, where no page installs.
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        const { errors, data } = await cdp.send('Page.getAppManifest');
        await cdp.detach();
        const refusals = installabilityErrors.filter((e) => e.errorId !== 'in-incognito');
        check(refusals.length === 0 && errors.length === 0 && JSON.parse(data).icons.length > 0,
              'the page has a manifest and is installable ' + JSON.stringify([refusals, errors]));
      } finally {
        await server.stop();
      }
      check(!await fetch(server.address).then(() => true, () => false), 'the server is stopped');
      await page.reload();
      await page.waitForFunction(() => window.pentra2 && document.querySelector('#picture-list').childNodes.length > 0);
      await page.click('#start');
      await page.evaluate(() => window.pentra2.started);
      await page.waitForFunction(() => window.pentra2.waits() > 40);
      const title = await page.evaluate(() => {
        const f = window.pentra2.frame();
        return { ...f, pixels: Array.from(f.pixels), waits: window.pentra2.waits() };
      });
      samePixels(title, runHeadless(drawingFolder(), `{wait ${title.waits - 1}}`).frame, 'offline, the page runs: the title as in the runner');
      check(JSON.stringify(await shownKeyCard()) === JSON.stringify(keyCardLines()), 'offline, the key card is there');
      await typeKeys(drawing);
      await settled();
      samePixels(await pageFrame(), runHeadless(drawingFolder(), drawing).frame, 'offline, the drawing as in the runner');
    },
  },
  {
    // Draw, circle, colour, Save, draw more; undo three times with F9: the
    // runner's screen without the last three commands, the Save's file
    // stays byte for byte; redo twice with F10: without the last one; the
    // buttons do the same; each says what it did.
    name: 'undo-redo',
    run: async () => {
      await openAtTitle();
      await typeKeys(commandsKeys(undoCommands.length));
      await settled();
      await page.waitForFunction(() => document.querySelector('#picture-list').textContent.includes('UNDO.PIC'));
      const saved = await storedPicture('UNDO.PIC');
      const all = undoCommands.length;
      samePixels(await pageFrame(), runHeadless(drawingFolder(), commandsKeys(all)).frame, 'the drawing as in the runner');
      const steps = [
        ['F9', 'Undone: move', all - 1], ['F9', 'Undone: move', all - 2],
        ['F9', 'Undone: Save UNDO (its file stays)', all - 3],
        ['F10', 'Redone: Save UNDO', all - 2], ['F10', 'Redone: move', all - 1],
        ['#undo', 'Undone: move', all - 2], ['#undo', 'Undone: Save UNDO (its file stays)', all - 3],
        ['#redo', 'Redone: Save UNDO', all - 2],
      ];
      for (const [key, message, left] of steps) {
        await restartedBy(() => (key.startsWith('#') ? page.click(key) : page.keyboard.press(key)), message);
        samePixels(await pageFrame(), runHeadless(drawingFolder(), commandsKeys(left)).frame,
                   `${key === '#undo' ? 'the Undo button' : key === '#redo' ? 'the Redo button' : key}: "${message}", ` +
                   `the runner's screen of the first ${left} commands`);
      }
      check(JSON.stringify(await storedPicture('UNDO.PIC')) === JSON.stringify(saved),
            'the undone and redone Save leaves the stored picture byte for byte');
      // Drawing goes on from there, with the page's keys again.
      await typeKeys('2');
      await settled();
      samePixels(await pageFrame(), runHeadless(drawingFolder(), commandsKeys(all - 2) + '2').frame,
                 'a new command after the undo draws on');
      await page.screenshot({ path: path.join(caseFolder, 'page-undo.png') });
    },
  },
  {
    // Right after the title the undo line says there is nothing to undo or
    // redo, for the keys and for Ctrl+Z and Ctrl+Y, which reach no program.
    // Ctrl+Z at a command is undo; at a question it is the program's key,
    // and Ctrl+Y at a command is redo.
    name: 'undo-ctrl',
    run: async () => {
      await openAtTitle();
      await typeKeys('{Enter}');
      await settled();
      for (const [key, message] of [['F9', 'Nothing to undo'], ['F10', 'Nothing to redo'],
                                    ['Control+z', 'Nothing to undo'], ['Control+y', 'Nothing to redo']]) {
        await restartedBy(() => page.keyboard.press(key), message);
      }
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}').frame,
                 'the keys with nothing to undo or redo reach no program');
      await typeKeys('666');
      await settled();
      await restartedBy(() => page.keyboard.press('Control+z'), 'Undone: move');
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}66').frame, 'Ctrl+Z at a command undoes it');
      await restartedBy(() => page.keyboard.press('Control+y'), 'Redone: move');
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}666').frame, 'Ctrl+Y at a command redoes it');
      await typeKeys('c');
      await settled();
      await page.evaluate(() => { document.querySelector('#status').textContent = ''; });
      await typeKeys('{Ctrl+Z}12{Enter}');
      await settled();
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}666c{Ctrl+Z}12{Enter}').frame,
                 'Ctrl+Z at the colour\'s question reaches the program');
      check(await page.locator('#status').textContent() === '', 'and asks for no undo');
    },
  },
  {
    // A fatal Load (a typo): the report, then the page's go-on panel;
    // "go on" gives the screen before l, drawing goes on, and a Save after
    // it stores the runner's picture file.
    name: 'go-on-report',
    run: async () => {
      await openAtTitle();
      const before = '{Enter}666 222 i8{Enter}';
      await typeKeys(before);
      await settled();
      await typeKeys('lNOSUCH{Enter}');
      await answerReport();
      const message = await page.locator('#go-on-message').textContent();
      check(await page.locator('#go-on').isVisible() && /File not found/.test(message) && /go on from before Load NOSUCH/.test(message),
            'after the report the page offers to go on: ' + JSON.stringify(message));
      await page.screenshot({ path: path.join(caseFolder, 'page-go-on.png') });
      // The message is on black: the report's prompt above it is gone.
      const asking = await pageFrame();
      check(asking.pixels.slice(0, asking.width * 16).every((pixel) => pixel === 0),
            'the message is on black: the top of the screen is empty');
      await page.click('#go-on-yes');
      await page.waitForFunction(() => document.querySelector('#go-on').hidden);
      await settled();
      samePixels(await pageFrame(), runHeadless(drawingFolder(), before).frame, 'going on gives the screen before l');
      // The Load that stopped the run is not there to redo.
      check(await page.locator('#redo').isDisabled(), 'after going on the Redo button is off');
      await page.keyboard.press('F10');
      await page.waitForTimeout(500);
      await settled();
      check(await page.locator('#go-on').isHidden() && !/Redone/.test(await page.locator('#status').textContent()),
            'F10 after going on redoes nothing');
      samePixels(await pageFrame(), runHeadless(drawingFolder(), before).frame, 'after F10 the screen is still the one before l');
      const after = '444 sAFTER{Enter}2{Enter}';
      await typeKeys(after);
      await settled();
      await page.waitForFunction(() => document.querySelector('#picture-list').textContent.includes('AFTER.PIC'));
      const dir = drawingFolder();
      samePixels(await pageFrame(), runHeadless(dir, before + after).frame, 'drawing goes on after going on');
      await sameStoredPicture('AFTER.PIC', dir, 'a Save after going on stores the runner\'s picture file');
    },
  },
  {
    // A q, then go on with Enter: the screen before the q, and drawing goes
    // on; F9 and Ctrl+Z at the panel go on too.
    name: 'go-on-quit',
    run: async () => {
      await openAtTitle();
      await typeKeys('{Enter}666 i8{Enter}q');
      await page.waitForSelector('#go-on:not([hidden])');
      await typeKeys('{Enter}');
      await page.waitForFunction(() => document.querySelector('#go-on').hidden);
      await settled();
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}666 i8{Enter}').frame, 'going on after q gives the screen before it');
      await typeKeys('22');
      await settled();
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}666 i8{Enter}22').frame, 'drawing goes on after the quit');
      // At the panel the undo keys go on as Enter does.
      for (const key of ['F9', 'Control+z']) {
        await typeKeys('q');
        await page.waitForSelector('#go-on:not([hidden])');
        await page.keyboard.press(key);
        await page.waitForFunction(() => document.querySelector('#go-on').hidden);
        await settled();
        samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}666 i8{Enter}22').frame,
                   key + ' at the panel goes on from before the q');
      }
      check(!await page.evaluate(() => window.pentra2.ended), 'the program runs on');
    },
  },
  {
    // On a phone, the keypad answers the go-on message as the keyboard
    // does, and no key given while it shows (tapped or typed) reaches the
    // run gone on with; the keypad's Undo and Redo are F9 and F10; Esc
    // tapped at the message ends the program and leaves the program's last
    // screen on the canvas with no message, and no stale status.
    name: 'touch-go-on',
    run: async () => {
      await freshProfile(touchScreen(390, 844));
      await page.goto(url);
      await page.waitForFunction(() => window.pentra2 && document.querySelector('#picture-list').childNodes.length > 0);
      const start = await centreOf('#start');
      await page.touchscreen.tap(start.x, start.y);
      await page.evaluate(() => window.pentra2.started);
      await page.waitForFunction(() => window.pentra2.waits() > 40);
      await tapKeys('{Enter}6');
      await settled();
      // A Load typo, the report answered with a tap: the message.
      await tapKeys('l');
      const field = await centreOf('#keypad-text');
      await page.touchscreen.tap(field.x, field.y);
      await page.keyboard.type('nosuch');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => /Hit any key to return to system/.test(window.pentra2.console()));
      await page.waitForTimeout(300);
      await tapKeys('{Enter}');
      await page.waitForSelector('#go-on:not([hidden])');
      await page.screenshot({ path: path.join(caseFolder, 'go-on-asked.png') });
      await page.focus('#screen');
      await tapKeys('666');
      await page.keyboard.press('6');
      await tapKeys('{Enter}');
      await page.waitForFunction(() => document.querySelector('#go-on').hidden, null, { timeout: 5000 })
        .catch(() => check(false, 'the keypad\'s Enter answers the message'));
      await settled();
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}6').frame,
                 'the keypad\'s Enter goes on from before the Load; the keys given at the message reached no run');
      await page.screenshot({ path: path.join(caseFolder, 'gone-on.png') });
      await restartedBy(() => tapCode('F9'), 'Undone: move');
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}').frame, 'the keypad\'s Undo undoes the move');
      await restartedBy(() => tapCode('F10'), 'Redone: move');
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}6').frame, 'the keypad\'s Redo redoes it');
      check(await page.locator('#keypad button[data-code="F10"]').getAttribute('aria-disabled') === 'true',
            'the keypad\'s Redo is off with nothing to redo (the Load that stopped the run is not kept)');
      await tapKeys('q');
      await page.waitForSelector('#go-on:not([hidden])');
      await tapKeys('{Esc}');
      await page.waitForFunction(() => window.pentra2.ended, null, { timeout: 5000 })
        .catch(() => check(false, 'the keypad\'s Esc answers the message'));
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}6q').frame,
                 'after Esc the canvas shows the program\'s last screen, without the message');
      check(await page.locator('#status').textContent() === '', 'and the status line is empty');
      await page.screenshot({ path: path.join(caseFolder, 'ended.png') });
    },
  },
  {
    // At 1280x720, the status line's text appearing never moves the Undo
    // and Redo buttons: two clicks on the same spot undo twice.
    name: 'undo-bar',
    run: async () => {
      await freshProfile({ viewport: { width: 1280, height: 720 } });
      await openAtTitle();
      await typeKeys('{Enter}66i5{Enter}');
      await settled();
      const boxes = () => page.evaluate(() => ['#fullscreen', '#undo', '#redo'].map((s) => {
        const { x, y } = document.querySelector(s).getBoundingClientRect();
        return [x, y];
      }));
      const before = await boxes();
      const undo = await page.locator('#undo').boundingBox();
      const spot = { x: undo.x + undo.width / 2, y: undo.y + undo.height / 2 };
      // The second click while the first one's message shows.
      for (const [message, left] of [['Undone: circle', '66'], ['Undone: move', '6']]) {
        await page.mouse.click(spot.x, spot.y);
        await page.waitForFunction((text) => document.querySelector('#status').textContent === text, message, { timeout: 5000 })
          .catch(() => check(false, `the click says "${message}"`));
        await settled();
        samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}' + left).frame,
                   `a click on the Undo button's first place: "${message}"`);
      }
      await page.evaluate(() => { document.querySelector('#status').textContent = 'Undone: Save LONGNAME (its file stays)'; });
      check(JSON.stringify(await boxes()) === JSON.stringify(before), 'the buttons stay where they were: ' + JSON.stringify(before));
      await page.screenshot({ path: path.join(caseFolder, 'bar.png') });
    },
  },
  {
    // With the key card open, F2 and a click on "Palette" bring the whole
    // palette into view once it is drawn.
    name: 'help-in-view',
    run: async () => {
      await freshProfile({ viewport: { width: 1280, height: 720 } });
      await openAtTitle();
      const inView = () => page.evaluate(() => {
        const cells = document.querySelectorAll('#palette span');
        if (cells.length !== 256) return false;
        const help = document.querySelector('#help').getBoundingClientRect();
        const [first, last] = [cells[0].getBoundingClientRect(), cells[255].getBoundingClientRect()];
        return first.top >= Math.max(0, help.top) && last.bottom <= Math.min(innerHeight, help.bottom);
      });
      check(await page.locator('#key-card').isVisible(), 'the key card is open');
      await page.focus('#screen');
      await page.keyboard.press('F2');
      await page.waitForTimeout(300);
      check(await inView(), 'F2 shows the whole palette');
      await page.screenshot({ path: path.join(caseFolder, 'f2.png') });
      await page.keyboard.press('F2');
      await page.evaluate(() => { document.querySelector('#help').scrollTop = 0; });
      await page.click('#palette-fold summary');
      await page.waitForTimeout(300);
      check(await inView(), 'a click on Palette shows the whole palette');
      await page.screenshot({ path: path.join(caseFolder, 'click.png') });
    },
  },
  {
    // The journal list is newest first by the time in the names, then by
    // their numbers as numbers.
    name: 'journals-order',
    run: async () => {
      await page.goto(url);
      await page.waitForFunction(() => window.pentra2 && document.querySelector('#journal-list').childNodes.length > 0);
      const names = ['2027-01-01_07-31-02-10.keys', '2027-01-01_07-31-02-2.keys', '2027-01-01_07-31-02.keys',
                     '2027-01-01_07-31-01-3.keys', '2026-12-31_23-59-59.keys'];
      await page.evaluate((list) => new Promise((resolve, reject) => {
        const open = indexedDB.open('pentra2');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('journals', 'readwrite');
          for (const name of list) tx.objectStore('journals').put(new TextEncoder().encode('{Enter}\n'), [name, 0]);
          tx.oncomplete = () => { open.result.close(); resolve(); };
          tx.onerror = () => reject(tx.error);
        };
      }), names);
      await page.reload();
      await page.waitForFunction((count) => document.querySelectorAll('#journal-list li').length === count, names.length);
      const shown = await page.evaluate(() => [...document.querySelectorAll('#journal-list .name')].map((e) => e.textContent));
      const listed = (await page.evaluate(() => window.pentra2.journals())).map(({ name }) => name);
      check(JSON.stringify(shown) === JSON.stringify(names) && JSON.stringify(listed) === JSON.stringify(names),
            'the journals newest first: ' + JSON.stringify(shown));
    },
  },
  {
    // Looked at: a picture of twenty commands, ten undone, five redone, lost
    // with a Load typo, gone on from and saved; a screenshot of each step
    // (in the case's folder), the last screen and the file the runner's.
    name: 'undo-walkthrough',
    run: async () => {
      await openAtTitle();
      const commands = ['6666', 'i20{Enter}', 'c4{Enter}', '2222', 'i12{Enter}', 'c14{Enter}', '444', '888',
                        'c9{Enter}', 'i6{Enter}'].flatMap((keys) => (keys.startsWith('i') || keys.startsWith('c') ? [keys] : [...keys]));
      check(commands.length === 20, `twenty commands (${commands.length})`);
      const keysOf = (count) => '{Enter}' + commands.slice(0, count).join('');
      await typeKeys(keysOf(20));
      await settled();
      await page.screenshot({ path: path.join(caseFolder, 'walk-1-twenty.png') });
      for (let i = 0; i < 10; ++i) await restartedBy(() => page.keyboard.press('F9'), 'Undone: ' + ['move', 'circle', 'colour'][
        commands[19 - i].startsWith('i') ? 1 : commands[19 - i].startsWith('c') ? 2 : 0]);
      samePixels(await pageFrame(), runHeadless(drawingFolder(), keysOf(10)).frame, 'ten undone: the first ten commands');
      await page.screenshot({ path: path.join(caseFolder, 'walk-2-undone-ten.png') });
      for (let i = 0; i < 5; ++i) await restartedBy(() => page.click('#redo'), /^[ic]/.test(commands[10 + i]) ? (commands[10 + i][0] === 'i' ? 'Redone: circle' : 'Redone: colour') : 'Redone: move');
      samePixels(await pageFrame(), runHeadless(drawingFolder(), keysOf(15)).frame, 'five redone: the first fifteen commands');
      await page.screenshot({ path: path.join(caseFolder, 'walk-3-redone-five.png') });
      await typeKeys('lPICTUER{Enter}');
      await answerReport();
      await page.screenshot({ path: path.join(caseFolder, 'walk-4-load-typo.png'), fullPage: true });
      await page.click('#go-on-yes');
      await page.waitForFunction(() => document.querySelector('#go-on').hidden);
      await settled();
      await page.screenshot({ path: path.join(caseFolder, 'walk-5-gone-on.png') });
      await typeKeys('sPICTURE{Enter}2{Enter}');
      await settled();
      await page.waitForFunction(() => document.querySelector('#picture-list').textContent.includes('PICTURE.PIC'));
      await page.screenshot({ path: path.join(caseFolder, 'walk-6-saved.png') });
      const dir = drawingFolder();
      samePixels(await pageFrame(), runHeadless(dir, keysOf(15) + 'sPICTURE{Enter}2{Enter}').frame, 'gone on and saved: the runner\'s screen');
      await sameStoredPicture('PICTURE.PIC', dir, 'the saved picture is the runner\'s file');
    },
  },
  {
    // Measured, not passed or failed: an undo on a journal of 10,000 keys,
    // F9 to the next frame on the canvas.
    name: 'undo-measure',
    run: async () => {
      await openAtTitle();
      await typeKeys('{Enter}');
      await settled();
      await page.evaluate(() => {
        const canvas = document.querySelector('#screen');
        for (let i = 1; i < 10000; ++i) {
          const key = i % 2 ? '6' : '4';
          for (const type of ['keydown', 'keyup']) {
            canvas.dispatchEvent(new KeyboardEvent(type, { code: 'Digit' + key, key, bubbles: true }));
          }
        }
      });
      await settled();
      const [newest] = await until(() => window.pentra2.journals().then((list) => list[0].size >= 20000 && list));
      console.log(`measure: the journal holds ${newest.size} bytes`);
      await page.evaluate(() => document.addEventListener('keydown', (e) => { window.lastKeyAt = e.timeStamp; }, true));
      const times = [];
      for (let i = 0; i < 5; ++i) {
        const before = await page.evaluate(() => window.pentra2.presented().count);
        await page.keyboard.press('F9');
        times.push(await page.evaluate((count) => new Promise((resolve) => {
          const look = () => (window.pentra2.presented().count > count
            ? resolve(window.pentra2.presented().at - window.lastKeyAt) : requestAnimationFrame(look));
          look();
        }), before));
        await settled();
      }
      samePixels(await pageFrame(), runHeadless(drawingFolder(), '{Enter}' + '64'.repeat(5000).slice(0, 9999 - 5)).frame,
                 'five undone on the long journal: the runner\'s screen');
      times.sort((a, b) => a - b);
      console.log(`measure: undo on a journal of 10,000 keys, F9 -> next frame: median ${times[2].toFixed(1)} ms, ` +
                  `min ${times[0].toFixed(1)}, max ${times[4].toFixed(1)} ms (${times.map((t) => t.toFixed(0)).join(' ')})`);
    },
  },
];

// --- Running them.

const only = process.env.WEB_TEST_CASE;
if (only && !cases.some((c) => c.name === only)) {
  console.log(`no case ${only}; the cases: ${cases.map((c) => c.name).join(' ')}`);
  await browser.close();
  process.exit(2);
}
const started = Date.now();
const failed = [];
for (const { name, run } of cases.filter((c) => !only || c.name === only)) {
  caseFolder = path.join(scratch, name);
  fs.mkdirSync(caseFolder);
  failures = 0;
  console.log(`--- ${name}`);
  try {
    await freshProfile();
    await run();
  } catch (error) {
    check(false, 'the case runs to its end: ' + error.message);
  }
  // WEB_TEST_SHOTS=FOLDER keeps the cases' screenshots past a passing run.
  if (process.env.WEB_TEST_SHOTS) fs.cpSync(caseFolder, path.join(process.env.WEB_TEST_SHOTS, name), { recursive: true });
  console.log(`${failures === 0 ? 'ok  ' : 'FAIL'} case ${name}`);
  if (failures > 0) failed.push(name);
}
console.log(`web tests took ${((Date.now() - started) / 1000).toFixed(1)} s`);
await browser.close();
if (failed.length === 0) fs.rmSync(scratch, { recursive: true, force: true });
if (failed.length > 0) {
  console.log(`the page's screenshots and the runner's screens are in ${scratch}`);
  console.log(`${failed.length} web test case(s) failed: ${failed.join(' ')}`);
  process.exit(1);
}
