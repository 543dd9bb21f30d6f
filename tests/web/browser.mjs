// browser.mjs -- what the browser tests and the web benchmark share: headless Chromium through
// puppeteer-core, a static server for the site on the loopback address, and watching a page.
import {spawn} from 'node:child_process';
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

// Serves dir as a person would, with `python3 -m http.server`, on the loopback address and a free
// port; extra pages (a file name and its HTML) are written into dir first. Resolves to
// {origin, close}.
export function serve(dir, extra = {}) {
  for (const [name, html] of Object.entries(extra)) fs.writeFileSync(path.join(dir, name), html);
  const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', dir, '0'],
      {stdio: ['ignore', 'pipe', 'ignore']});
  return new Promise((resolve, reject) => {
    let said = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`python3 -m http.server ended (${code}): ${said}`)));
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const port = said.match(/port (\d+)/);
      if (!port) return;
      server.stdout.removeAllListeners('data');
      server.stdout.resume();
      server.removeAllListeners('exit');
      resolve({
        origin: `http://127.0.0.1:${port[1]}`,
        close: () => new Promise((done) => {
          server.on('exit', done);
          server.kill();
        }),
      });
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
