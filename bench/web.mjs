// web.mjs -- the web viewer measured: the site's size, the page's time to its first rendering of
// examples/sample.spr, and convert's MB/s in Chromium beside sprintcat's on the same document in
// the same run.
//
//   node bench/web.mjs [--site build-web/site] [--sprintcat build/sprintcat] [--megabytes 10] [--runs 5]
//
// Needs what the browser tests need (tests/web/: puppeteer-core, Debian's chromium).
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {chooseFile, launchChromium, serve} from '../tests/web/browser.mjs';

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const option = (name, fallback) => {
  const at = process.argv.indexOf('--' + name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const siteDir = path.resolve(option('site', path.join(top, 'build-web/site')));
const sprintcat = path.resolve(option('sprintcat', path.join(top, 'build/sprintcat')));
const megabytes = Number(option('megabytes', 10));
const runs = Number(option('runs', 5));
const sample = path.join(top, 'examples/sample.spr');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const best = (values) => Math.min(...values);

// ---- The site's size: every file, as it lies and gzipped.
let raw = 0, gzipped = 0;
for (const name of fs.readdirSync(siteDir).sort()) {
  const bytes = fs.readFileSync(path.join(siteDir, name));
  const packed = zlib.gzipSync(bytes, {level: 9}).length;
  raw += bytes.length;
  gzipped += packed;
  console.log(`site: ${name.padEnd(24)} ${String(bytes.length).padStart(9)} bytes, gzipped ${String(packed).padStart(8)}`);
}
console.log(`site: all files              ${String(raw).padStart(9)} bytes, gzipped ${String(gzipped).padStart(8)}`);

// ---- A document of about `megabytes` MB: copies of the sample (format lines, tabs, attributes).
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'sprintfilter-web-bench-'));
const large = path.join(work, 'large.spr');
{
  const one = fs.readFileSync(sample);
  fs.writeFileSync(large, Buffer.concat(Array(Math.ceil((megabytes * 1e6) / one.length)).fill(one)));
}
const size = fs.statSync(large).size;

const servedDir = path.join(work, 'site');
fs.cpSync(siteDir, servedDir, {recursive: true});
const site = await serve(servedDir, {'bench.html': '<!DOCTYPE html><title>bench</title><link rel="icon" href="data:,">'});
const browser = await launchChromium();
try {
  // ---- Time to first render: the page opened (its worker starting the core), then sample.spr
  // chosen, until the frame has loaded its HTML form.
  const ready = [], rendered = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const start = Date.now();
    await page.goto(site.origin + '/index.html');
    await page.waitForFunction(() => document.body.dataset.state === 'ready', {timeout: 60000});
    ready.push(Date.now() - start);
    await chooseFile(page, sample);
    rendered.push(await page.evaluate(() =>
      performance.measure('first render', 'sprintfilter:chosen', 'sprintfilter:rendered').duration));
    await context.close();
  }
  console.log(`page: opened to ready (core started): median ${median(ready).toFixed(0)} ms of ${runs}`);
  console.log(`page: sample.spr chosen to shown: median ${median(rendered).toFixed(1)} ms of ${runs}`);

  // ---- convert's speed in Chromium (main thread, sprintfilter.mjs) against sprintcat's: the
  // document already in the page, the output a string; sprintcat reads the file, writes /dev/null.
  const page = await browser.newPage();
  await page.goto(site.origin + '/bench.html');
  await page.evaluate(async () => {
    window.sprintfilter = await import('./sprintfilter.mjs');
  });
  const input = await page.$('input') || await page.evaluateHandle(() => {
    const element = document.createElement('input');
    element.type = 'file';
    document.body.append(element);
    return element;
  });
  await input.uploadFile(large);
  await page.evaluate(async () => {
    window.documentBytes = new Uint8Array(await document.querySelector('input').files[0].arrayBuffer());
  });
  // Turn about, one conversion in Chromium and one by sprintcat, so both see the same load.
  for (const to of ['text', 'html']) {
    const browserTimes = [], nativeTimes = [];
    for (let i = 0; i < runs; ++i) {
      browserTimes.push(await page.evaluate((to) => {
        const start = performance.now();
        window.sprintfilter.convert(window.documentBytes, {to, name: 'large.spr'});
        return performance.now() - start;
      }, to));
      const start = process.hrtime.bigint();
      const result = spawnSync(sprintcat, ['--to', to, large], {stdio: ['ignore', 'ignore', 'inherit']});
      if (result.status !== 0) throw new Error(`sprintcat --to ${to} failed`);
      nativeTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    const mbps = (ms) => size / 1e6 / (ms / 1000);
    const inBrowser = mbps(best(browserTimes)), native = mbps(best(nativeTimes));
    console.log(`convert --to ${to}, ${(size / 1e6).toFixed(1)} MB: Chromium ${inBrowser.toFixed(1)} MB/s ` +
        `(best of ${runs}, ${best(browserTimes).toFixed(0)} ms), sprintcat > /dev/null ${native.toFixed(1)} MB/s ` +
        `(${best(nativeTimes).toFixed(0)} ms): ratio ${(inBrowser / native).toFixed(2)}`);
  }
} finally {
  await browser.close();
  await site.close();
  fs.rmSync(work, {recursive: true, force: true});
}
