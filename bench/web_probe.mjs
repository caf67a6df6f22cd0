// The web page's speed beside the floor, in one browser and one run: each
// page folder given (a build of scripts/web) against a minimal page.
//  - idle: CPU of all the browser's processes (per cent of one core) while
//    the page shows the idle editor after the title's tune, beside a page
//    that only holds a canvas and a button;
//  - start: page opened -> first pixels of the title put on the canvas, the
//    start button clicked as soon as a click starts the program, beside a
//    page that loads and instantiates the same pentra2.wasm and, clicked as
//    soon as it is ready, puts a picture on its canvas.
// Rounds go round all the pages in turn; the medians are printed as a
// Markdown table. Nothing passes or fails.
// With --trace it also shows, for a few traced starts of each page, where
// the page's main thread spends the start's time.
// usage: node web_probe.mjs [--rounds N] [--idle-seconds S] [--trace] PAGE_DIR...
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { launchChromium } from '../tests/web/browser.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  if (at < 0) return fallback;
  const [, value] = args.splice(at, 2);
  return Number(value);
};
const rounds = option('--rounds', 7);
const idleSeconds = option('--idle-seconds', 4);
const traced = args.includes('--trace') && args.splice(args.indexOf('--trace'), 1);
const pageDirs = args;
if (pageDirs.length === 0) {
  console.error('usage: node web_probe.mjs [--rounds N] [--idle-seconds S] [--trace] PAGE_DIR...');
  process.exit(2);
}

// --- The pages, served from one local server: /page/I/ is page folder I,
// /minimal/ the idle reference, /minimal-wasm/I/ the start reference with
// page folder I's pentra2.wasm.

const kMinimalPage = `<!doctype html><meta charset="utf-8"><title>minimal</title>
<canvas id="screen" width="320" height="200"></canvas><button id="start" type="button">Start</button>`;

const kMinimalWasmPage = `<!doctype html><meta charset="utf-8"><title>minimal wasm</title>
<canvas id="screen" width="320" height="200"></canvas><button id="start" type="button">Start</button>
<script>
'use strict';
(async function () {
  const module = await WebAssembly.compileStreaming(fetch('pentra2.wasm'));
  const imports = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    (imports[from] = imports[from] || {})[name] = () => 0;
  }
  await WebAssembly.instantiate(module, imports);
  const canvas = document.getElementById('screen');
  const context2d = canvas.getContext('2d', { alpha: false });
  document.getElementById('start').addEventListener('click', () => {
    const image = context2d.createImageData(320, 200);
    const rgba = new Uint32Array(image.data.buffer);
    for (let i = 0; i < rgba.length; ++i) rgba[i] = 0xff000000 | i;
    context2d.putImageData(image, 0, 0);
  });
  window.probe.markReady();
})();
</script>`;

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

function fileOf(urlPath) {
  const parts = urlPath.split('/').filter(Boolean);
  const [kind, index, ...rest] = parts;
  if (kind === 'minimal') return { text: kMinimalPage, type: 'text/html' };
  const dir = pageDirs[Number(index)];
  if (dir === undefined) return null;
  if (kind === 'minimal-wasm') {
    return rest.join('/') === 'pentra2.wasm' ? { file: path.join(dir, 'pentra2.wasm') } : { text: kMinimalWasmPage, type: 'text/html' };
  }
  if (kind === 'page') return { file: path.join(dir, rest.length > 0 ? rest.join('/') : 'index.html') };
  return null;
}

const server = http.createServer((request, response) => {
  const found = fileOf(new URL(request.url, 'http://localhost').pathname);
  if (found && found.file && fs.existsSync(found.file)) {
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(found.file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    fs.createReadStream(found.file).pipe(response);
  } else if (found && found.text) {
    response.writeHead(200, { 'Content-Type': found.type, 'Cache-Control': 'no-store' });
    response.end(found.text);
  } else {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// --- In every page, before its own scripts: window.probe.ready, a Promise
// that a page resolves with window.probe.markReady() (pentra2's is resolved
// here once the program's module is made and handed to the page), and
// firstPixels, a Promise of the page clock's time of the first putImageData;
// times, the page clock's times of ready and of the first mouse press.

function probeScript() {
  const times = { ready: null, click: null };
  let resolveReady;
  const ready = new Promise((resolve) => { resolveReady = resolve; });
  const markReady = () => {
    times.ready = performance.now();
    resolveReady();
  };
  let markPixels;
  const firstPixels = new Promise((resolve) => { markPixels = resolve; });
  window.probe = { ready, markReady, firstPixels, times };
  document.addEventListener('mousedown', () => { times.click = times.click || performance.now(); }, true);
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...a) {
    const result = putImageData.apply(this, a);
    markPixels(performance.now());
    return result;
  };
  // The page's own then runs first: it has the module once this resolves.
  let create;
  Object.defineProperty(window, 'createPentra2', {
    configurable: true,
    get: () => create,
    set: (made) => {
      create = (...a) => {
        const module = made(...a);
        Promise.resolve().then(() => module.then(() => setTimeout(markReady)));
        return module;
      };
    },
  });
}

const browser = await launchChromium();

// beforeOpening(page) runs on the blank page before it goes to url.
async function openPage(url, beforeOpening = async () => {}) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  await context.addInitScript(probeScript);
  const page = await context.newPage();
  await beforeOpening(page);
  await page.goto(url, { waitUntil: 'commit' });
  return { context, page };
}

// Clicks the start button as soon as the page is ready.
async function clickStart(page) {
  const { x, y } = await page.evaluate(async () => {
    await window.probe.ready;
    const box = document.getElementById('start').getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  });
  await page.mouse.click(x, y);
}

// The page clock's times of ready, the click and the first pixels; with
// trace, also the browser's trace of it (a Buffer of JSON).
async function startTime(url, trace = false) {
  const tracing = async (page) => {
    if (trace) await browser.startTracing(page, { categories: kTraceCategories });
  };
  const { context, page } = await openPage(url, tracing);
  await clickStart(page);
  const times = await page.evaluate(async () => ({ pixels: await window.probe.firstPixels, ...window.probe.times }));
  if (trace) times.trace = await browser.stopTracing();
  await context.close();
  return times;
}

// --- Where a start's time goes: the page's main thread in a trace, by
// kind of work, in each step of the start. Tracing slows the page a little.

const kTraceCategories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.wasm', 'loading', 'blink.user_timing'];
const kKinds = [
  ['wasm compiled at first call', (name) => name === 'wasm.CompileLazy'],
  ['wasm compiled as it loads', (name) => /^(v8\.)?wasm\./.test(name)],
  ['garbage collection', (name) => /^(V8\.GC|MajorGC|MinorGC)/.test(name)],
  ['style, layout, paint', (name) => /^(UpdateLayoutTree|Layout|PrePaint|Paint|Layerize|Commit|UpdateLayer|HitTest|ParseAuthorStyleSheet)$/.test(name)],
  ['HTML parsing, document', (name) => /^(ParseHTML|DocumentLoader|DecodedDataDocumentParser|HTMLDocumentParser|NavigationBodyLoader|CommitLoad|LocalWindowProxy)/.test(name)],
  ['script and wasm running', (name) => /^(EvaluateScript|FunctionCall|EventDispatch|FireAnimationFrame|TimerFire|v8\.|V8\.)/.test(name)],
  ['other work in the browser\'s tasks', () => true],
];

// {step: {kind: ms}} of the main thread's own time (each event less the
// events inside it, counted in the step it starts in), and each step's idle
// time, for the times of startTime.
function traceBreakdown(times) {
  const events = JSON.parse(times.trace.toString()).traceEvents;
  const navigation = events.find((e) => e.name === 'navigationStart' && e.args?.data?.isOutermostMainFrame &&
                                         /^http/.test(e.args.data.documentLoaderURL || ''));
  const onMain = events.filter((e) => e.ph === 'X' && e.pid === navigation.pid && e.tid === navigation.tid && e.ts >= navigation.ts)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const steps = [['open -> ready', 0, times.ready], ['ready -> click', times.ready, times.click], ['click -> pixels', times.click, times.pixels]];
  const stepOf = (ms) => steps.find(([, from, to]) => ms >= from && ms < to);
  const result = Object.fromEntries(steps.map(([name, from, to]) => [name, { idle: to - from }]));
  const stack = [];
  const own = new Map(onMain.map((e) => [e, e.dur]));
  for (const e of onMain) {
    while (stack.length > 0 && stack[stack.length - 1].ts + stack[stack.length - 1].dur <= e.ts) stack.pop();
    if (stack.length > 0) {
      own.set(stack[stack.length - 1], own.get(stack[stack.length - 1]) - e.dur);
    } else {
      const [from, to] = [(e.ts - navigation.ts) / 1000, (e.ts + e.dur - navigation.ts) / 1000];
      for (const [name, start, end] of steps) result[name].idle -= Math.max(0, Math.min(to, end) - Math.max(from, start));
    }
    stack.push(e);
  }
  for (const [e, us] of own) {
    const step = stepOf((e.ts - navigation.ts) / 1000);
    if (!step) continue;
    const [kind] = kKinds.find(([, test]) => test(e.name));
    result[step[0]][kind] = (result[step[0]][kind] || 0) + Math.max(0, us) / 1000;
  }
  return result;
}

function printBreakdown(title, breakdown) {
  const stepNames = Object.keys(breakdown);
  console.log('');
  console.log(`Where the start's time goes, ${title} (ms of the page's main thread, medians of ${kTracedStarts} traced starts):`);
  console.log('');
  console.log(`| work | ${stepNames.join(' | ')} |`);
  console.log(`|---|${stepNames.map(() => '---').join('|')}|`);
  for (const kind of [...kKinds.map(([k]) => k), 'idle']) {
    console.log(`| ${kind === 'idle' ? 'idle (waiting)' : kind} | ${stepNames.map((step) => (breakdown[step][kind] || 0).toFixed(1)).join(' | ')} |`);
  }
}

// utime + stime of every process under this one (the browser's), in clock ticks.
function browserTicks() {
  const parents = new Map();
  const ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch (e) {}
  }
  const under = (pid) => {
    for (let p = parents.get(pid); p; p = parents.get(p)) if (p === process.pid) return true;
    return false;
  };
  const result = new Map();
  for (const [pid, t] of ticks) if (under(pid)) result.set(pid, t);
  return result;
}
const kTicksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']));

async function cpuPercent(seconds) {
  const before = browserTicks();
  const t0 = performance.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = browserTicks();
  const wall = (performance.now() - t0) / 1000;
  let used = 0;
  for (const [pid, t] of after) if (before.has(pid)) used += t - before.get(pid);
  return (100 * used) / kTicksPerSecond / wall;
}

// The page's idle editor: the title until its tune has ended, then Enter.
async function idleEditor(url) {
  const { context, page } = await openPage(url);
  await clickStart(page);
  await page.waitForFunction(() => window.pentra2.tones().length >= 26 && window.pentra2.waits() > 400, null, { timeout: 20000 });
  const shown = await page.evaluate(() => window.pentra2.presented().count);
  await page.keyboard.press('Enter');
  await page.waitForFunction((count) => window.pentra2.presented().count > count, shown);
  await page.waitForTimeout(1000);
  const cpu = await cpuPercent(idleSeconds);
  await context.close();
  return cpu;
}

async function idleMinimal() {
  const { context, page } = await openPage(`${origin}/minimal/`);
  await page.waitForLoadState('load');
  await page.waitForTimeout(1000);
  const cpu = await cpuPercent(idleSeconds);
  await context.close();
  return cpu;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
};

const starts = pageDirs.map(() => ({ page: [], minimal: [] }));  // startTime's times
const idles = pageDirs.map(() => ({ page: [], minimal: [] }));
// One warm-up start of each, not counted: the browser's first page is slow.
for (let i = 0; i < pageDirs.length; ++i) {
  await startTime(`${origin}/page/${i}/`);
  await startTime(`${origin}/minimal-wasm/${i}/`);
}
for (let round = 0; round < rounds; ++round) {
  for (let i = 0; i < pageDirs.length; ++i) {
    starts[i].page.push(await startTime(`${origin}/page/${i}/`));
    starts[i].minimal.push(await startTime(`${origin}/minimal-wasm/${i}/`));
  }
}
const idleRounds = Math.max(3, Math.ceil(rounds / 2));
for (let round = 0; round < idleRounds; ++round) {
  for (let i = 0; i < pageDirs.length; ++i) {
    idles[i].page.push(await idleEditor(`${origin}/page/${i}/`));
    idles[i].minimal.push(await idleMinimal());
  }
}
// The median of each figure of the breakdowns of kTracedStarts starts.
const kTracedStarts = 5;
async function tracedBreakdown(url) {
  const all = [];
  for (let i = 0; i < kTracedStarts; ++i) all.push(traceBreakdown(await startTime(url, true)));
  const result = {};
  for (const step of Object.keys(all[0])) {
    result[step] = {};
    for (const kind of [...kKinds.map(([k]) => k), 'idle']) result[step][kind] = median(all.map((b) => b[step][kind] || 0));
  }
  return result;
}

const breakdowns = [];
if (traced) {
  for (let i = 0; i < pageDirs.length; ++i) {
    breakdowns.push([pageDirs[i], await tracedBreakdown(`${origin}/page/${i}/`)]);
    breakdowns.push([`the minimal wasm page beside ${pageDirs[i]}`, await tracedBreakdown(`${origin}/minimal-wasm/${i}/`)]);
  }
}
await browser.close();
server.close();

const sizeKiB = (dir) => ['pentra2.js', 'pentra2.wasm'].map((f) => fs.statSync(path.join(dir, f)).size / 1024);
console.log(`web probe: ${rounds} start rounds, ${idleRounds} idle rounds of ${idleSeconds} s, medians (range)`);
console.log('');
console.log('| page | js + wasm KiB | idle editor CPU | minimal page | ratio | open -> title pixels | minimal wasm page | ratio |');
console.log('|---|---|---|---|---|---|---|---|');
const range = (values, digits) => `${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)}`;
pageDirs.forEach((dir, i) => {
  const [js, wasm] = sizeKiB(dir);
  const idle = [median(idles[i].page), median(idles[i].minimal)];
  const pixels = (times) => times.map((t) => t.pixels);
  const start = [median(pixels(starts[i].page)), median(pixels(starts[i].minimal))];
  console.log(`| ${dir} | ${js.toFixed(0)} + ${wasm.toFixed(0)} | ${idle[0].toFixed(2)} % (${range(idles[i].page, 1)}) | ` +
              `${idle[1].toFixed(2)} % (${range(idles[i].minimal, 1)}) | ${(idle[0] / idle[1]).toFixed(1)}× | ` +
              `${start[0].toFixed(0)} ms (${range(pixels(starts[i].page), 0)}) | ${start[1].toFixed(0)} ms (${range(pixels(starts[i].minimal), 0)}) | ` +
              `${(start[0] / start[1]).toFixed(2)}× |`);
});
console.log('');
console.log('The start in steps (medians): open -> ready to start, ready -> the probe\'s click, click -> title pixels.');
console.log('');
console.log('| page | open -> ready | ready -> click | click -> pixels | minimal: open -> ready | ready -> click | click -> pixels |');
console.log('|---|---|---|---|---|---|---|');
const steps = (times) => [median(times.map((t) => t.ready)), median(times.map((t) => t.click - t.ready)),
                          median(times.map((t) => t.pixels - t.click))].map((ms) => `${ms.toFixed(0)} ms`).join(' | ');
pageDirs.forEach((dir, i) => console.log(`| ${dir} | ${steps(starts[i].page)} | ${steps(starts[i].minimal)} |`));
for (const [title, breakdown] of breakdowns) printBreakdown(title, breakdown);
