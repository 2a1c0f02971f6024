// What the page's bench and profile both need: the page served cross-origin
// isolated (a clock fine to 5 us) on a free local port, and headless
// Chromium drawing WebGL 2 in software.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

// Starts `serve` (web/serve.py) on `folder`; answers the server and its address.
export async function servePage(serve, folder) {
  const server = spawn('python3', [serve, folder, '--host', '127.0.0.1', '--port', '0', '--quiet', '--isolated'],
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
  return { server, base };
}

export function launchBrowser() {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, protocolTimeout: 900000,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
}
