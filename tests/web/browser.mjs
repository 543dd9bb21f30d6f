// browser.mjs -- what the browser tests and the web benchmark share: headless Chromium through
// puppeteer-core, and a static server for the site on the loopback address.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const kChromium = process.env.CHROMIUM || '/usr/bin/chromium';

export async function launchChromium() {
  return puppeteer.launch({
    executablePath: kChromium,
    headless: true,
    // As root there is no sandbox for Chromium to drop into; the pages are our own.
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check'],
  });
}

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.mjs': 'text/javascript',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.spr': 'application/octet-stream',
};

// Serves dir as any static server would (python3 -m http.server, say), and extra pages (a path and
// its HTML) beside it. Resolves to {origin, close}.
export function serve(dir, extra = {}) {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (Object.hasOwn(extra, wanted)) {
      response.writeHead(200, {'Content-Type': kTypes['.html']}).end(extra[wanted]);
      return;
    }
    const file = path.join(root, wanted === '/' ? 'index.html' : wanted);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({origin, close: () => new Promise((done) => server.close(done))});
    });
  });
}

// Every request a page makes, and every console error or uncaught exception in it.
export function watch(page) {
  const seen = {requests: [], errors: []};
  page.on('request', (request) => seen.requests.push(request.url()));
  page.on('console', (message) => {
    if (message.type() === 'error') seen.errors.push('console: ' + message.text());
  });
  page.on('pageerror', (error) => seen.errors.push('page error: ' + error.message));
  page.on('workercreated', (worker) => seen.requests.push(worker.url()));
  return seen;
}

// Opens the viewer's document chooser with file, and waits until the page shows it or says no.
export async function chooseFile(page, file) {
  const input = await page.$('#file');
  await input.uploadFile(file);
  await page.waitForFunction(() => ['shown', 'refused', 'failed'].includes(document.body.dataset.state),
      {timeout: 120000});
  return page.evaluate(() => document.body.dataset.state);
}
