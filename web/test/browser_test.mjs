// The web build in Debian's headless Chromium: the page loads, a touch ticks
// the consent and PLAY starts the level, the sound starts with that first
// touch and the game's mixer feeds it, the page works offline once visited,
// a second tab is turned away, the built-in player plays a level whose save
// survives a reload (in a browser without Web Audio), a seeded game pays what the native build pays,
// and the first visit of a phone with a notch passes its insets to the game,
// offers installation (PNG icons) and downloads at most 2.0 MB. On that phone
// a whole level is played by touch, shop included, buzzing only with the
// vibration switch on, while a next build waits for the next level to come in
// and opens it with the level's banner.
// Every step leaves a screenshot, checked to be a real picture.
//
// node browser_test.mjs --page-folder DIR --serve serve.py --native build/glintora --shots DIR
import { spawn, execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, statSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { inflateSync } from 'node:zlib';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const k of ['page-folder', 'serve', 'native', 'shots'])
  if (!opts[k]) { console.error(`browser test: --${k} is needed`); process.exit(2); }
mkdirSync(opts.shots, { recursive: true });

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) ++failures;
}

// --- pictures ---------------------------------------------------------------
// Decodes an 8-bit RGB/RGBA PNG (what Chromium writes).
function decodePng(b) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < b.length) {
    const len = b.readUInt32BE(pos), type = b.toString('latin1', pos + 4, pos + 8);
    const data = b.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') { width = data.readUInt32BE(0); height = data.readUInt32BE(4); channels = data[9] === 6 ? 4 : 3; }
    if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const up = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (f === 1) v += a; else if (f === 2) v += up; else if (f === 3) v += (a + up) >> 1;
      else if (f === 4) { const p = a + up - c, pa = Math.abs(p - a), pb = Math.abs(p - up), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : (pb <= pc ? up : c); }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels: out };
}
function pngColours(file) {
  const { width, height, channels, pixels } = decodePng(readFileSync(file));
  const colours = new Set();
  for (let i = 0; i < pixels.length; i += channels * 7) colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
  return { width, height, colours: colours.size };
}
// Waits until the page shows about `hex` at CSS pixel (x, y): the game's own
// screens are only seen in its pictures.
async function waitForColour(page, x, y, hex, timeoutMs, { not = false } = {}) {
  const want = [(hex >> 16) & 255, (hex >> 8) & 255, hex & 255];
  const until = Date.now() + timeoutMs;
  for (;;) {
    const png = decodePng(Buffer.from(await page.screenshot({ encoding: 'binary' })));
    const ratio = png.width / (page.viewport().width || png.width);
    const i = (Math.round(y * ratio) * png.width + Math.round(x * ratio)) * png.channels;
    const got = [png.pixels[i], png.pixels[i + 1], png.pixels[i + 2]];
    if (got.every((v, k) => Math.abs(v - want[k]) <= 12) !== not) return true;
    if (Date.now() > until) { console.log(`  (${x}, ${y}) shows ${got}, not ${want}`); return false; }
    await wait(500);
  }
}

const kSky = 0xa4c9ff;  // the top of the level's sky
let shotIndex = 0;
async function shot(page, name) {
  const file = join(opts.shots, `${String(++shotIndex).padStart(2, '0')}-${name}.png`);
  await page.screenshot({ path: file });
  const p = pngColours(file);
  check(p.width > 0 && p.colours >= 24, `screenshot ${file} is a picture (${p.width}x${p.height}, ${p.colours} colours sampled)`);
  return file;
}

// --- the native build's seeded payouts ---------------------------------------
function payoutsOf(lines) {
  return lines.filter((l) => l.startsWith('{') && l.includes('"payout"')).map((l) => JSON.parse(l));
}
const nativeDir = mkdtempSync(join(tmpdir(), 'glintora-native-'));
const nativeOut = execFileSync(opts.native, ['--headless', '--autoplay', '3', '--seed', '7', '--data-dir', nativeDir],
  { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
// An event without what changes from run to run (ids, times, session, build).
function eventContents(text) {
  return text.split('\n').filter((l) => l.trim()).map((l) => {
    const e = JSON.parse(l);
    for (const k of ['id', 'seq', 'session_id', 'session_ms', 'time_ms', 'version', 'platform']) delete e[k];
    return JSON.stringify(e);
  });
}
const readOr = (file) => { try { return readFileSync(file, 'utf8'); } catch (e) { return ''; } };
const nativeEvents = {};
for (const service of ['analytics', 'attribution'])
  nativeEvents[service] = eventContents(readOr(join(nativeDir, `${service}.jsonl`)));
rmSync(nativeDir, { recursive: true, force: true });
const native = payoutsOf(nativeOut.split('\n')).map((l) => l.payout);
console.log(`native payouts with seed 7: ${native.join(' ')}`);

// --- a server on loopback ----------------------------------------------------
// It serves a copy of the page's files, where a next build can be put in
// place while a game is open.
const served = mkdtempSync(join(tmpdir(), 'glintora-page-'));
for (const name of readdirSync(opts['page-folder']))
  if (statSync(join(opts['page-folder'], name)).isFile()) copyFileSync(join(opts['page-folder'], name), join(served, name));
const server = spawn('python3', [opts.serve, served, '--host', '127.0.0.1', '--port', '0', '--quiet'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((resolve, reject) => {
  let text = '';
  server.stdout.on('data', (d) => {
    text += d;
    const m = /at (http:\/\/127\.0\.0\.1:\d+)\//.exec(text);
    if (m) resolve(m[1]);
  });
  server.on('exit', (code) => reject(new Error(`the page server stopped (${code})`)));
});

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  // A phone's rule for sound: a page is heard only after the player's first gesture.
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=document-user-activation-required'],
  protocolTimeout: 600000,
});

async function openGame(context, path, viewport, { withoutWebAudio = false, beforeLoad = null } = {}) {
  const page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') console.log(`  page: ${m.text()}`); });
  page.on('pageerror', (e) => console.log(`  page error: ${e.message}`));
  await page.setViewport(viewport);
  if (beforeLoad) await beforeLoad(page);
  if (withoutWebAudio) {
    await page.evaluateOnNewDocument(() => { window.AudioContext = undefined; window.webkitAudioContext = undefined; });
  }
  // The browser's vibration call, recorded (headless Chromium has no motor).
  await page.evaluateOnNewDocument(() => {
    window.glintoraBuzzes = [];
    navigator.vibrate = (ms) => { window.glintoraBuzzes.push(ms); return true; };
  });
  await page.goto(base + path, { waitUntil: 'load' });
  return page;
}
const gameStarted = (page) => page.waitForFunction(
  () => document.getElementById('loading').hidden && window.Module && window.Module.calledRun, { timeout: 120000 });
const wait = (ms) => new Promise((r) => setTimeout(r, ms));
const readDataFile = (page, name) => page.evaluate((n) => {
  try { return window.FS.readFile('/data/' + n, { encoding: 'utf8' }); } catch (e) { return ''; }
}, name);

// The page's sound: its audio context's state and the game's counts of
// mixed and audible frames (44100 a second).
const soundOf = (page) => page.evaluate(() => {
  const sdl = window.Module.SDL2, counts = window.Module.glintoraSound;
  return { state: sdl && sdl.audioContext ? sdl.audioContext.state : 'none',
           mixed: counts ? counts.mixedFrames : -1, audible: counts ? counts.audibleFrames : -1 };
});
const becomes = (page, test, arg, timeout) =>
  page.waitForFunction(test, { timeout, polling: 250 }, arg).then(() => true, () => false);
// page.evaluate counts as a gesture of the player, which would let the sound
// start by itself: before the first touch the page is read without one.
async function peek(page, expression) {
  const cdp = await page.createCDPSession();
  try {
    const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, userGesture: false });
    return r.result.value;
  } finally {
    await cdp.detach();
  }
}
async function peekUntil(page, expression, timeoutMs) {
  for (const until = Date.now() + timeoutMs; Date.now() < until; await wait(250))
    if (await peek(page, expression)) return true;
  throw new Error(`the page never showed ${expression}`);
}
const soundUntouched = `(() => {
  const sdl = window.Module.SDL2, counts = window.Module.glintoraSound;
  return { gesture: navigator.userActivation.hasBeenActive, state: sdl && sdl.audioContext ? sdl.audioContext.state : 'none',
           mixed: counts ? counts.mixedFrames : -1 };
})()`;

// True once `frames` frames in a row were mixed with nothing to hear.
async function silentFor(page, frames, timeoutMs) {
  let from = await soundOf(page);
  for (const until = Date.now() + timeoutMs; Date.now() < until; await wait(100)) {
    const now = await soundOf(page);
    if (now.audible !== from.audible) from = now;
    else if (now.mixed - from.mixed >= frames) return true;
  }
  return false;
}

async function tap(page, x, y) {
  const cdp = await page.createCDPSession();
  const point = [{ x, y, radiusX: 4, radiusY: 4, force: 1, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await wait(120);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await wait(300);
  await cdp.detach();
}

// A finger that goes down at the first point, through the others a frame
// apart, and lifts at the last.
async function drag(page, points) {
  const cdp = await page.createCDPSession();
  const at = ([x, y]) => [{ x, y, radiusX: 4, radiusY: 4, force: 1, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(points[0]) });
  for (const p of points.slice(1)) {
    await wait(20);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(p) });
  }
  await wait(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// The colour at CSS pixel (x, y) of the page's picture, as [r, g, b].
async function colourAt(page, x, y) {
  const png = decodePng(Buffer.from(await page.screenshot({ encoding: 'binary' })));
  const ratio = png.width / page.viewport().width;
  const i = (Math.round(y * ratio) * png.width + Math.round(x * ratio)) * png.channels;
  return [png.pixels[i], png.pixels[i + 1], png.pixels[i + 2]];
}
async function colourUntil(page, x, y, test, timeoutMs) {
  for (const until = Date.now() + timeoutMs; ; await wait(300)) {
    const c = await colourAt(page, x, y);
    if (test(c)) return true;
    if (Date.now() > until) { console.log(`  (${x}, ${y}) still shows ${c}`); return false; }
  }
}
// Whether the level's opening banner (a dark panel under the caption) shows
// within `timeoutMs`: the level's sky at the top corner and the panel's
// left end at once, in a small picture of that corner, taken often, since
// the banner is up for two seconds only.
async function bannerShows(page, timeoutMs) {
  const [bx, by] = fromTopCentre(-140, 111);  // the panel spans 300x150 from 36 below the top; left of its text
  const clip = { x: 0, y: 0, width: Math.ceil(bx) + 4, height: Math.ceil(by) + 4 };
  for (const until = Date.now() + timeoutMs; Date.now() < until; await wait(50)) {
    const png = decodePng(Buffer.from(await page.screenshot({ encoding: 'binary', clip })));
    const ratio = png.width / clip.width;
    const at = (x, y) => {
      const i = (Math.round(y * ratio) * png.width + Math.round(x * ratio)) * png.channels;
      return [png.pixels[i], png.pixels[i + 1], png.pixels[i + 2]];
    };
    const sky = at(5, 5), panel = at(bx, by);
    const skyNow = [(kSky >> 16) & 255, (kSky >> 8) & 255, kSky & 255].every((v, k) => Math.abs(v - sky[k]) <= 12);
    if (skyNow && panel[0] < 110 && panel[1] < 110 && panel[2] < 160) return true;
  }
  return false;
}
const greenish = ([r, g, b]) => g > r + 60 && g > b + 30;
const dark = ([r, g, b]) => r < 70 && g < 70 && b < 100;

async function autoplayLines(page, count, timeoutMs) {
  await page.waitForFunction((n) => window.glintoraOutput.filter((l) => l.includes('"payout"')).length >= n,
    { timeout: timeoutMs, polling: 1000 }, count);
  await page.waitForFunction(() => window.Module.glintoraExitCode !== undefined, { timeout: 30000 });
  check(await page.evaluate(() => window.Module.glintoraExitCode) === 0, `the built-in player's ${count} level(s) ended well`);
  await page.evaluate(() => window.glintoraSavesStored());
  return payoutsOf(await page.evaluate(() => window.glintoraOutput));
}

// Copies the save out of the page and reads it with the real sqlite3.
async function savedPrefs(page) {
  const bytes = await page.evaluate(() => Array.from(window.FS.readFile('/data/prefs.sqlite3')));
  const file = join(tmpdir(), `glintora-web-prefs-${process.pid}.sqlite3`);
  writeFileSync(file, Buffer.from(bytes));
  const rows = execFileSync('sqlite3', [file, 'SELECT key, value FROM prefs'], { encoding: 'utf8' });
  rmSync(file, { force: true });
  return Object.fromEntries(rows.trim().split('\n').map((r) => r.split('|')).map(([k, v]) => [k, Number(v)]));
}

// A phone held upright: 390x844 points at ratio 2, touch only, with a notch
// and a home indicator (their insets in CSS pixels, given to the page as
// ?safe-area since headless Chromium has no notch of its own).
const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const notch = { top: 47, bottom: 34 };
const notchQuery = `safe-area=${notch.top},0,${notch.bottom},0`;
// The game's layout on that phone: reference pixels of 540x960 scaled to the
// width, placed in what the insets leave (CSS pixels, y down).
const u = Math.min(phone.width / 540, (phone.height - notch.top - notch.bottom) / 960);
const fromCentre = (x, y) => [phone.width / 2 + x * u, (notch.top + phone.height - notch.bottom) / 2 - y * u];
const fromTopRight = (x, y) => [phone.width - x * u, notch.top + y * u];
const fromTopCentre = (x, y) => [phone.width / 2 + x * u, notch.top + y * u];
const fromBottom = (x, y) => [phone.width / 2 + x * u, phone.height - notch.bottom - y * u];
const reference = { width: 540, height: 960, deviceScaleFactor: 1 };
try {
  const context = await browser.createBrowserContext();

  // 1. The page loads at the device's pixel ratio; touches tick the consent and press PLAY.
  let page = await openGame(context, '/index.html?' + notchQuery, phone);
  await peekUntil(page, "document.getElementById('loading').hidden && !!window.Module && !!window.Module.calledRun", 120000);
  await wait(1500);
  const canvasSize = await peek(page, '[window.Module.canvas.width, window.Module.canvas.height]');
  check(canvasSize[0] === 780 && canvasSize[1] === 1688, `the canvas fills the screen at pixel ratio 2 (${canvasSize})`);
  const insets = await peek(page, 'window.glintoraSafeArea');
  check(JSON.stringify(insets) === JSON.stringify([2 * notch.top, 0, 2 * notch.bottom, 0]),
    `the notch's insets reach the game in its pixels (${insets})`);
  await shot(page, 'loading-screen');
  const untouched = await peek(page, soundUntouched);
  check(!untouched.gesture && untouched.state === 'suspended' && untouched.mixed === 0,
    `the sound waits for the player's first touch (${JSON.stringify(untouched)})`);
  // The consent panel comes up once the loading bar is full.
  check(await waitForColour(page, ...fromCentre(-220, -150), 0x454b86, 120000), 'the consent panel comes up after the loading bar');
  await tap(page, ...fromCentre(-170, -52));  // the consent box
  check(await becomes(page, () => window.Module.SDL2.audioContext.state === 'running', null, 30000),
    `the first touch starts the sound (${(await soundOf(page)).state})`);
  await shot(page, 'consent-ticked');
  await tap(page, ...fromBottom(0, 150));  // PLAY
  // The level's sky fills the top of the screen once the game scene is up.
  check(await waitForColour(page, 5, 5, kSky, 180000), 'PLAY after the consent tap starts level 1');
  await page.evaluate(() => window.glintoraSavesStored());
  check((await savedPrefs(page)).PolicyAccepted === 1, 'the consent is saved');
  await shot(page, 'level-started-under-a-notch');
  // The wheel hums while the level waits for the stone: half a second more
  // of sound that is not silence proves the game's mixer feeds the page.
  const humming = await soundOf(page);
  check(await becomes(page, (from) => window.Module.glintoraSound.audibleFrames >= from + 22050, humming.audible, 60000),
    `the level is heard (${JSON.stringify(humming)}, then ${JSON.stringify(await soundOf(page))})`);
  // The sound switch under the vibration switch: off, the level is mixed on
  // but nothing is heard, and the choice is saved; on again, it is heard.
  const soundSwitch = fromTopRight(72, 145);  // just under the vibration switch
  await tap(page, ...soundSwitch);
  check(await silentFor(page, 44100, 60000), `switched off, a whole second of the level is silent (${JSON.stringify(await soundOf(page))})`);
  await page.evaluate(() => window.glintoraSavesStored());
  check((await savedPrefs(page)).SoundEnabled === 0, 'the switch is saved as SoundEnabled 0');
  await tap(page, ...soundSwitch);
  const unmuted = await soundOf(page);
  check(await becomes(page, (from) => window.Module.glintoraSound.audibleFrames >= from + 22050, unmuted.audible, 60000),
    'switched on again, the level is heard');

  // 2. A second tab of the same game is turned away while the first is open;
  // the first, out of sight meanwhile, is not heard until it is seen again.
  const second = await openGame(context, '/index.html?' + notchQuery, phone);
  await second.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 30000 }).catch(() => {});
  const notice = await second.evaluate(() => document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent);
  check(/open in another tab/.test(notice), 'a second tab says the game is open elsewhere');
  await shot(second, 'second-tab');
  const rests = await peekUntil(page, "document.visibilityState === 'hidden' && window.Module.SDL2.audioContext.state === 'suspended'",
    10000).then(() => true, () => false);
  check(rests, `the hidden game's sound rests (${await peek(page, '[document.visibilityState, window.Module.SDL2.audioContext.state]')})`);
  await second.close();
  const seenAgain = await soundOf(page);
  check(await becomes(page, (from) => window.Module.glintoraSound.audibleFrames >= from + 22050, seenAgain.audible, 60000),
    `seen again, the level is heard again (${JSON.stringify(await soundOf(page))})`);

  // 3. Once visited, the page starts without a network.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.evaluate(() => window.glintoraSavesStored());
  await page.close();
  page = await openGame(context, '/index.html?' + notchQuery, phone);  // now under the service worker's control
  await gameStarted(page);
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  let offline = true;
  await gameStarted(page).catch(() => { offline = false; });
  check(offline && await waitForColour(page, 5, 5, kSky, 180000), 'the page starts offline after the first visit');
  await shot(page, 'offline-start');
  await page.setOfflineMode(false);
  await page.close();

  // 4. The built-in player plays one level in a browser without Web Audio;
  // a reload shows level 2 with the payout.
  page = await openGame(context, '/index.html?autoplay=1&seed=7', reference, { withoutWebAudio: true });
  const one = await autoplayLines(page, 1, 600000);
  check(one.length === 1 && one[0].level === 1, `the built-in player finished level 1 (payout ${one[0] && one[0].payout})`);
  const silentLines = (await readDataFile(page, 'debug.log')).split('\n').filter((l) => l.includes('Sound: no audio device'));
  check(silentLines.length === 1, `without Web Audio the game plays on and says so once (${silentLines.join(' / ')})`);
  await shot(page, 'level-1-paid');
  await page.goto(base + '/index.html', { waitUntil: 'load' });  // the same game, without the player
  await gameStarted(page);
  const prefs = await savedPrefs(page);
  check(prefs.current_level === 2 && prefs.PlayerMoney === one[0].payout,
    `after the reload the save holds level ${prefs.current_level} and ${prefs.PlayerMoney} coins (paid ${one[0] && one[0].payout})`);
  // Consent was given before: the loading screen passes on to the game by itself.
  check(await waitForColour(page, 5, 5, kSky, 180000), 'the reloaded game goes on to the level');
  await shot(page, 'reloaded-level-2');
  await page.close();
  await context.close();

  // 5. A first visit: what it transfers, and what a phone needs to install it.
  const firstVisit = await browser.createBrowserContext();
  let transferred = 0;
  const encodings = {};
  page = await openGame(firstVisit, '/index.html?' + notchQuery, phone, { beforeLoad: async (p) => {
    const cdp = await p.createCDPSession();
    await cdp.send('Network.enable');
    cdp.on('Network.loadingFinished', (e) => { transferred += e.encodedDataLength; });
    cdp.on('Network.responseReceived', (e) => {
      const name = new URL(e.response.url).pathname.replace(/^\//, '') || 'index.html';
      encodings[name] = (e.response.headers['content-encoding'] || e.response.headers['Content-Encoding'] || 'none');
    });
  } });
  await gameStarted(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await wait(1000);
  console.log(`  first visit: ${transferred} bytes (${(transferred / 1e6).toFixed(2)} MB) transferred; ${JSON.stringify(encodings)}`);
  check(transferred > 0 && transferred <= 2.0e6, `the first visit transfers at most 2.0 MB (${(transferred / 1e6).toFixed(2)} MB)`);
  check(encodings['index.wasm'] !== 'none' && encodings['index.data'] !== 'none', 'the big files come precompressed');
  const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
  const pngIcons = manifest.icons.filter((i) => i.type === 'image/png');
  const iconSizes = await page.evaluate(async (icons) => Promise.all(icons.map(async (i) => {
    const img = new Image();
    img.src = i.src;
    await img.decode();
    return `${img.naturalWidth}x${img.naturalHeight}/${i.purpose}`;
  })), pngIcons);
  check(['192x192/any', '512x512/any', '512x512/maskable'].every((s) => iconSizes.includes(s)) &&
        pngIcons.every((i) => i.sizes === iconSizes[pngIcons.indexOf(i)].split('/')[0]),
    `the manifest's PNG icons are real pictures of their sizes (${iconSizes})`);
  check(manifest.orientation === 'portrait' && ['fullscreen', 'standalone'].includes(manifest.display) &&
        /^#[0-9a-f]{6}$/i.test(manifest.theme_color) && /^#[0-9a-f]{6}$/i.test(manifest.background_color),
    `the manifest asks for portrait, ${manifest.display}, theme ${manifest.theme_color}`);
  await shot(page, 'first-visit-under-a-notch');
  await firstVisit.close();

  // 6. A seeded game in a fresh profile pays what the native build pays.
  const fresh = await browser.createBrowserContext();
  page = await openGame(fresh, '/index.html?autoplay=3&seed=7', reference);
  const three = (await autoplayLines(page, 3, 1200000)).map((l) => l.payout);
  console.log(`web payouts with seed 7: ${three.join(' ')}`);
  check(three.length === 3 && three.every((p, i) => p === native[i]), `seeded payouts equal the native build's (${three} vs ${native})`);
  check(one.length === 1 && one[0].payout === native[0], 'the one-level game paid the seeded first payout too');
  // The page keeps its events as the native build does: the same ones for
  // the same seeded levels, with the queue in place and nothing set aside.
  for (const service of ['analytics', 'attribution']) {
    // The native game ends with its last level; the page goes on to the
    // next one, whose first events come after the native build's.
    const web = eventContents(await readDataFile(page, `${service}.jsonl`));
    const same = nativeEvents[service].length > 20 && web.length >= nativeEvents[service].length &&
      nativeEvents[service].every((e, i) => e === web[i]);
    check(same, `the page wrote the native build's ${service} events (${web.length} vs ${nativeEvents[service].length})`);
    if (!same) {
      const at = nativeEvents[service].findIndex((e, i) => e !== web[i]);
      console.log(`  first difference at ${at}: ${web[at]} / ${nativeEvents[service][at]}`);
    }
  }
  const dataFiles = await page.evaluate(() => window.FS.readdir('/data'));
  check(dataFiles.includes('events.sqlite3') && !dataFiles.some((f) => f.includes('.corrupt-')),
    `the event queue is kept and nothing was set aside (${dataFiles.filter((f) => f.startsWith('events')).join(' ')})`);
  const queueLines = (await readDataFile(page, 'debug.log')).split('\n').filter((l) => /event queue|analytics events/.test(l));
  check(queueLines.length === 0, `the queue gave no warning (${queueLines.slice(0, 2).join(' / ')})`);
  await shot(page, 'seeded-level-3-paid');
  await fresh.close();

  // 7. A whole level by touch on the phone with the notch: the shop opened
  // and closed, drags that turn the stone and let it down on the grinder
  // until POLISH, rubbing until the gem is done, TAKE. The vibration switch
  // starts as the game leaves it; switched off, the grinder does not buzz,
  // switched on it does and so does a tap on the finished gem. Meanwhile a
  // next build of the page is put in place: it waits out the level and comes
  // in as the next one starts.
  const touchLevel = await browser.createBrowserContext();
  const game = await openGame(touchLevel, '/index.html?' + notchQuery, phone);
  await gameStarted(game);
  check(await waitForColour(game, ...fromCentre(-220, -150), 0x454b86, 120000), 'the consent panel comes up (touch level)');
  await tap(game, ...fromCentre(-170, -52));
  await tap(game, ...fromBottom(0, 150));
  check(await waitForColour(game, 5, 5, kSky, 180000), 'PLAY starts level 1 (touch level)');
  check(!await bannerShows(game, 3000), 'a first level opens without a banner');
  await game.evaluate(() => navigator.serviceWorker.ready);
  await game.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 30000 });
  const debugLines = async (what) => (await readDataFile(game, 'debug.log')).split('\n').filter((l) => l.includes(what)).length;
  const cutsSoFar = () => debugLines('GRIND newVolume stone');
  const buzzesOf = () => game.evaluate(() => ({ asked: window.Module.glintoraVibrations || 0, made: window.glintoraBuzzes.slice() }));

  // The next build: another stamp in the worker is all a browser compares.
  const worker = readFileSync(join(served, 'sw.js'), 'utf8');
  const nextBuild = 'next-' + process.pid;
  writeFileSync(join(served, 'sw.js'), worker.replace(/const BUILD = '[^']*'/, `const BUILD = '${nextBuild}'`));
  for (const suffix of ['.br', '.gz']) rmSync(join(served, 'sw.js' + suffix), { force: true });
  await game.evaluate(() => { window.glintoraSameDocument = true; return navigator.serviceWorker.getRegistration().then((r) => r.update()); });
  check(await becomes(game, () => window.glintoraUpdateWaiting(), null, 60000), 'the next build is fetched and waits');

  // The vibration switch as the game keeps it for a new player.
  await game.evaluate(() => window.glintoraSavesStored());
  const vibrationAtFirst = (await savedPrefs(game)).VibroEnabled;
  check(vibrationAtFirst === 0 || vibrationAtFirst === 1, `the game keeps its vibration switch (${vibrationAtFirst})`);
  const vibrationSwitch = fromTopRight(72, 72);
  if (vibrationAtFirst === 1) await tap(game, ...vibrationSwitch);

  // The shop: opened over the level, then closed.
  const shopButton = [phone.width - 62 * u, phone.height - notch.bottom - 74 * u];
  const shopHeader = fromTopRight(270, 10);
  await tap(game, ...shopButton);
  check(await colourUntil(game, ...shopHeader, dark, 30000), 'SHOP opens the shop');
  await shot(game, 'shop-under-a-notch');
  await tap(game, ...fromTopRight(63, 66));  // its close button
  check(await waitForColour(game, 5, 5, kSky, 30000), 'the shop closes back to the level');

  // Grinding: a drag round the stone turns it, and letting go lowers it
  // onto the grinder, which cuts it; the stone rises again by itself. The
  // stone stands where the pictures show it on this phone.
  const stone = fromCentre(0, 120);
  const radius = phone.width / Math.PI;  // a drag of a screen width turns it half round
  const sweeps = [90, 70, 110, 80, 100, 65, 120, 75, 95, 85];
  const polishButton = fromBottom(-115, 150);
  let cuts = 0, polish = false, vibrationOn = false, silentGrinding = null;
  for (let turn = 0; turn < 24 && !polish; ++turn) {
    const sweep = sweeps[turn % sweeps.length], points = [];
    for (let i = 0; i <= 12; ++i) {
      const a = (-sweep * i / 12) * Math.PI / 180;
      points.push([stone[0] + radius * Math.cos(a), stone[1] - radius * Math.sin(a)]);
    }
    const before = await buzzesOf();
    await drag(game, points);
    let cut = false;
    for (const until = Date.now() + 30000; !cut && Date.now() < until; await wait(250)) cut = await cutsSoFar() > cuts;
    if (!cut) { check(false, `drag ${turn + 1} lowered the stone onto the grinder and cut it`); break; }
    cuts = await cutsSoFar();
    polish = greenish(await colourAt(game, ...polishButton));
    if (!vibrationOn) {
      // The first cut is made with the switch off: the grinder's contact is silent.
      await wait(500);
      const after = await buzzesOf();
      silentGrinding = after.asked === before.asked && after.made.length === before.made.length;
      await tap(game, ...vibrationSwitch);
      await game.evaluate(() => window.glintoraSavesStored());
      check((await savedPrefs(game)).VibroEnabled === 1, 'the vibration switch is saved on');
      vibrationOn = true;
    } else if (turn === 1) {
      const after = await buzzesOf();
      check(after.asked > before.asked && after.made.length > before.made.length,
        `switched on, the grinder's contact buzzes (${after.asked - before.asked} asked)`);
    }
    if (!polish) await wait(2500);  // the stone rises back to rest
  }
  check(silentGrinding === true, 'switched off, the grinder\'s contact does not buzz');
  check(polish, `grinding by touch brings up POLISH (${cuts} cuts)`);
  await shot(game, 'polish-by-touch');
  check(await peek(game, 'window.glintoraSameDocument === true && window.glintoraUpdateWaiting()'),
    'the next build still waits: nothing reloads in the middle of the level');

  // Polishing: rubbing the gem until it is done leads to the sell step, TAKE in gold.
  await tap(game, ...fromBottom(0, 150));
  await wait(1500);
  await shot(game, 'polishing-by-touch');
  const gold = ([r, g, b]) => r > 200 && g > 170 && b < 120;
  let sold = false;
  for (let k = 0; k < 40 && !sold; ++k) {
    const points = [];
    for (let i = 0; i <= 60; ++i) {
      const t = (k * 60 + i) / 30;
      points.push([stone[0] + 60 * Math.sin(2 * Math.PI * 0.9 * t), stone[1] + 40 * Math.sin(2 * Math.PI * 0.37 * t + 0.5)]);
    }
    await drag(game, points);
    sold = gold(await colourAt(game, ...polishButton));
  }
  check(sold, 'rubbing the gem by touch polishes it and brings up TAKE');
  await wait(2000);  // the quality bars fill
  await shot(game, 'take-by-touch');
  // A tap on the finished gem buzzes; the buzz comes a frame or two later.
  const beforeTap = await buzzesOf();
  await tap(game, ...stone);
  const tapped = await becomes(game, (n) => (window.Module.glintoraVibrations || 0) > n, beforeTap.asked, 10000);
  const afterTap = await buzzesOf();
  check(tapped && afterTap.made.length > beforeTap.made.length && afterTap.made.every((ms) => ms === 80),
    `a tap on the gem buzzes through the browser's vibration call (${afterTap.asked - beforeTap.asked} asked, ${afterTap.made.length - beforeTap.made.length} made)`);
  check(await peek(game, 'window.glintoraSameDocument === true'), 'the page has not reloaded during the level');

  // TAKE: the coins fly, the next level starts, and with it the next build.
  await tap(game, ...fromBottom(0, 150));
  const reloaded = await (async () => {
    for (const until = Date.now() + 60000; Date.now() < until; await wait(500)) {
      const same = await peek(game, 'window.glintoraSameDocument === true').catch(() => true);
      if (!same) return true;
    }
    return false;
  })();
  check(reloaded, 'the next level starts in the next build (the page reloaded)');
  await gameStarted(game);
  // The reload lost the game's memory of the finished gem, not its banner.
  const bannerAfterReload = await bannerShows(game, 180000);
  const cachesNow = await game.evaluate(() => caches.keys());
  check(cachesNow.length === 1 && cachesNow[0] === 'glintora-' + nextBuild, `the offline copy is the next build's (${cachesNow})`);
  await game.evaluate(() => window.glintoraSavesStored());
  const afterLevel = await savedPrefs(game);
  check(afterLevel.current_level === 2 && afterLevel.PlayerMoney > 0,
    `the level played by touch was paid (level ${afterLevel.current_level}, ${afterLevel.PlayerMoney} coins)`);
  check(await waitForColour(game, 5, 5, kSky, 180000), 'the reloaded page goes on to level 2');
  check(bannerAfterReload, 'the next build opens level 2 with its banner, as without the reload');
  await shot(game, 'next-build-level-2');
  await touchLevel.close();
  writeFileSync(join(served, 'sw.js'), worker);
} catch (e) {
  console.log(`FAIL ${e.stack || e}`);
  ++failures;
} finally {
  await browser.close();
  server.kill();
  rmSync(served, { recursive: true, force: true });
}
console.log(failures ? `browser test: ${failures} failed` : 'browser test: all passed');
process.exit(failures ? 1 : 0);
