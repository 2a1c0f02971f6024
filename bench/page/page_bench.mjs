// The page's own figures in headless Chromium, beside the native window's in
// the same run: the game's time per frame (the engine's step, without
// drawing; means, medians and p90, with and without the analytics' frame
// end) while the built-in player grinds and polishes on a 390x844 phone
// at ratio 2 (780x1688 pixels) and the frames it shows per second meanwhile,
// and the time from navigation to the first frame of the consent screen in a
// fresh profile.
//
// node page_bench.mjs --page-folder DIR --serve web/serve.py --native build/glintora
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, servePage } from './page_host.mjs';
const opts = {};
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const k of ['page-folder', 'serve', 'native'])
  if (!opts[k]) { console.error(`page bench: --${k} is needed`); process.exit(2); }

const size = '780x1688';
const figuresOf = (lines) => {
  const l = lines.find((x) => x.startsWith('{"frame_figures"'));
  return l ? JSON.parse(l).frame_figures : null;
};

// The native window, the same level, seed and size (under Xvfb without a display).
function nativeFigures() {
  const data = mkdtempSync(join(tmpdir(), 'glintora-page-bench-'));
  const args = ['--autoplay', '1', '--seed', '7', '--fixed-step', '--size', size, '--data-dir', data];
  const env = { ...process.env, GLINTORA_FRAME_FIGURES: '1' };
  const out = process.env.DISPLAY
    ? execFileSync(opts.native, args, { encoding: 'utf8', env, stdio: ['ignore', 'pipe', 'ignore'] })
    : execFileSync('xvfb-run', ['-a', '-s', '-screen 0 800x1700x24', opts.native, ...args],
      { encoding: 'utf8', env, stdio: ['ignore', 'pipe', 'ignore'] });
  rmSync(data, { recursive: true, force: true });
  return figuresOf(out.split('\n'));
}

const { server, base } = await servePage(opts.serve, opts['page-folder']);
const browser = await launchBrowser();
const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

let status = 0;
try {
  // Navigation to the consent screen, first visit.
  let context = await browser.createBrowserContext();
  let page = await context.newPage();
  await page.setViewport(phone);
  await page.goto(base + '/index.html?figures=1', { waitUntil: 'load' });
  await page.waitForFunction(() => window.glintoraOutput && window.glintoraOutput.includes('consent screen drawn'),
    { timeout: 300000, polling: 250 });
  const consentMs = await page.evaluate(() => window.glintoraOutputTimes[window.glintoraOutput.indexOf('consent screen drawn')]);
  await context.close();

  // The built-in player's first level, every frame drawn.
  context = await browser.createBrowserContext();
  page = await context.newPage();
  await page.setViewport(phone);
  await page.goto(base + `/index.html?autoplay=1&seed=7&figures=1&size=${size}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.glintoraOutput && window.glintoraOutput.some((l) => l.startsWith('{"frame_figures"')),
    { timeout: 900000, polling: 1000 });
  const web = figuresOf(await page.evaluate(() => window.glintoraOutput));
  const isolated = await page.evaluate(() => self.crossOriginIsolated);
  await context.close();
  const native = nativeFigures();

  console.log(`page figures at ${size} (390x844 points at ratio 2), seed 7, level 1; ` +
    `the page ${isolated ? 'cross-origin isolated (its clock ticks in microseconds)' : 'NOT isolated: its clock ticks in tenths of a millisecond'}`);
  const row = (...cells) => console.log(cells.map((c, i) => (i < 2 ? String(c).padEnd(i ? 8 : 20) : String(c).padStart(11))).join(''));
  // The step is everything the engine does in a frame but drawing. Both
  // sides store analytics events and commit saves on the frame; the page
  // also delivers the events there (a worker thread does natively), at the
  // analytics' frame end, so the step is shown with and without that too.
  // The page's frames per second are the display's refreshes it kept up
  // with (every frame is drawn); the native run is not paced, so its rate
  // says only how fast the machine goes.
  row('step', 'figure', 'page ms', 'native ms', 'ratio');
  for (const step of ['grinding', 'polishing']) {
    const w = web && web[step], n = native && native[step];
    if (!w || !n) { console.log(`${step}: no frames measured`); status = 1; continue; }
    for (const [part, prefix] of [['', ''], [' w/o end', 'without_frame_end_'], [' end only', 'frame_end_']])
      for (const stat of ['mean', 'median', 'p90']) {
        const a = w[`${prefix}${stat}_ms`], b = n[`${prefix}${stat}_ms`];
        row(stat === 'mean' ? step + part : '', stat, a.toFixed(3), b.toFixed(3), prefix === 'frame_end_' ? '' : (a / b).toFixed(2) + 'x');
      }
    const fps = (f) => (f.fps === undefined ? '-' : f.fps.toFixed(1));
    const median = w.median_ms / n.median_ms, mean = w.mean_ms / n.mean_ms;
    console.log(`${step}: ${w.frames} frames; ${fps(w)} fps in the page, ${fps(n)} native; the whole step's median ` +
      `${median.toFixed(2)}x native, its mean ${mean.toFixed(2)}x: ` +
      (median <= 2 && mean <= 2 ? 'target met (at most 2x native)' : 'over the 2x target'));
  }
  console.log(`navigation to the first frame of the consent screen: ${consentMs.toFixed(0)} ms`);
} catch (e) {
  console.error(`page bench: ${e.stack || e}`);
  status = 1;
} finally {
  await browser.close();
  server.kill();
}
process.exit(status);
