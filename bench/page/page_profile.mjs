// Where the page's frames go: Chrome's CPU profiler over the built-in
// player's first level at 390x844 ratio 2, every frame drawn, as the page
// bench plays it. Prints the functions that take most of the samples by
// themselves, and those under the engine's step (the game's own time, the
// figure the page bench reports). Meant for a page linked with its
// functions' names (GLINTORA_WEB_EXTRA_LINK_OPTIONS=--profiling-funcs);
// a page without them shows wasm-function[N].
//
// node page_profile.mjs --page-folder DIR --serve web/serve.py [--top N] [--interval-us N]
import { launchBrowser, servePage } from './page_host.mjs';
const opts = { top: '30', 'interval-us': '50' };
for (let i = 2; i < process.argv.length; i += 2) opts[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const k of ['page-folder', 'serve'])
  if (!opts[k]) { console.error(`page profile: --${k} is needed`); process.exit(2); }
const top = Number(opts.top);

const { server, base } = await servePage(opts.serve, opts['page-folder']);
const browser = await launchBrowser();

// Samples by function: by itself, and under any frame whose name matches
// `under` but not also `skip`.
function tally(profile, under, skip) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const nameOf = (n) => n.callFrame.functionName || `(anonymous ${n.callFrame.url.split('/').pop()})`;
  const self = new Map(), inside = new Map(), underSelf = new Map();
  let all = 0, underAll = 0;
  const hits = new Map();
  for (const s of profile.samples) hits.set(s, (hits.get(s) || 0) + 1);
  for (const [id, count] of hits) {
    const n = byId.get(id);
    all += count;
    self.set(nameOf(n), (self.get(nameOf(n)) || 0) + count);
    const stack = [];
    for (let at = id; at !== undefined; at = parent.get(at)) stack.push(nameOf(byId.get(at)));
    const cut = stack.findIndex((f) => under.test(f));
    // A level's loading is no frame of grinding or polishing.
    if (cut < 0 || stack.slice(0, cut).some((f) => skip.test(f))) continue;
    underAll += count;
    const leaf = (n.callFrame.url.endsWith('.js') ? 'js: ' : '') + stack[0];
    underSelf.set(leaf, (underSelf.get(leaf) || 0) + count);
    // Inclusive within the step: each function once per sample.
    for (const f of new Set(stack.slice(0, cut))) inside.set(f, (inside.get(f) || 0) + count);
  }
  return { all, underAll, self, inside, underSelf };
}

let status = 0;
try {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(base + '/index.html?autoplay=1&seed=7&figures=1&size=780x1688', { waitUntil: 'load' });
  // After the navigation: an isolated page may have moved to a process of its own.
  const cdp = await page.createCDPSession();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: Number(opts['interval-us']) });
  console.log(`cross-origin isolated: ${await page.evaluate(() => self.crossOriginIsolated)}`);
  await cdp.send('Profiler.start');
  await page.waitForFunction(() => window.glintoraOutput && window.glintoraOutput.some((l) => l.startsWith('{"frame_figures"')),
    { timeout: 900000, polling: 1000 });
  const { profile } = await cdp.send('Profiler.stop');
  const figures = (await page.evaluate(() => window.glintoraOutput)).find((l) => l.startsWith('{"frame_figures"'));
  console.log(figures);
  const t = tally(profile, /Engine::Step\(/, /Engine::DoLoadScene\(/);
  const pct = (n, of) => `${((100 * n) / of).toFixed(1).padStart(5)}%`;
  const us = (profile.endTime - profile.startTime) / t.all;
  console.log(`\n${t.all} samples, one every ${us.toFixed(1)} us; ${t.underAll} (${pct(t.underAll, t.all).trim()}) ` +
    `under Engine::Step, not loading a level: ${((t.underAll * us) / 1000).toFixed(1)} ms in all`);
  console.log(`\nby itself, of all samples:`);
  for (const [f, n] of [...t.self].sort((a, b) => b[1] - a[1]).slice(0, top)) console.log(`${pct(n, t.all)}  ${f}`);
  console.log(`\nunder Engine::Step, inclusive, of the step's samples:`);
  for (const [f, n] of [...t.inside].sort((a, b) => b[1] - a[1]).slice(0, top)) console.log(`${pct(n, t.underAll)}  ${f}`);
  console.log(`\nunder Engine::Step, by itself, of the step's samples:`);
  for (const [f, n] of [...t.underSelf].sort((a, b) => b[1] - a[1]).slice(0, top)) console.log(`${pct(n, t.underAll)}  ${f}`);
} catch (e) {
  console.error(`page profile: ${e.stack || e}`);
  status = 1;
} finally {
  await browser.close();
  server.kill();
}
process.exit(status);
