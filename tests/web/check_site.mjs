// check_site.mjs -- the web viewer in headless Chromium, held to sprintcat built from the same tree:
//
//   node check_site.mjs SITE_DIR SPRINTCAT EXAMPLES_DIR WORK_DIR [--screenshot PNG]
//
// sprintfilter.mjs must give sprintcat's bytes for every sample in every form (a package's
// entries, stored where sprintcat deflates them) and two code pages, and for every code page the
// page offers; its verdicts and errors are sprintcat's. The page, served and opened from disk: a chosen document shows its words in order, the code-page picker
// renders again, the save buttons give sprintcat's bytes, a PNG is refused in plain words, a large
// document shows progress, the keyboard reaches every control, a phone's width needs no sideways
// scrolling, dark mode follows the system, no request leaves the page's origin and nothing is
// written to the console as an error.
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {chooseFile, launchChromium, serve, watch} from './browser.mjs';

const [siteDir, sprintcat, examplesDir, workDir] = process.argv.slice(2, 6);
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshot = screenshotAt > 0 ? process.argv[screenshotAt + 1] : null;
if (!workDir) {
  console.error('usage: node check_site.mjs SITE_DIR SPRINTCAT EXAMPLES_DIR WORK_DIR [--screenshot PNG]');
  process.exit(2);
}
fs.mkdirSync(workDir, {recursive: true});

const failures = [];
function expect(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}
function expectSame(actual, expected, what) {
  if (Buffer.compare(Buffer.from(actual), Buffer.from(expected)) === 0) return true;
  const a = Buffer.from(actual), e = Buffer.from(expected);
  let at = 0;
  while (at < a.length && at < e.length && a[at] === e[at]) ++at;
  return expect(false, `${what}: ${a.length} bytes, sprintcat ${e.length}; first difference at byte ${at}`);
}

// ---- The documents: the samples, one with every byte from 32 to 255 (for the code pages), one
// large enough to show progress, and two that are not Sprint documents.
const samples = fs.readdirSync(examplesDir).filter((name) => name.endsWith('.spr')).sort()
    .map((name) => path.join(examplesDir, name));
const allBytes = path.join(workDir, 'all-bytes.spr');
{
  const lines = [];
  for (let start = 32; start < 256; start += 16) {
    const line = [];
    for (let b = start; b < start + 16; ++b) if (b !== 127) line.push(b);
    lines.push(Buffer.from([...line, 13, 10]));
  }
  fs.writeFileSync(allBytes, Buffer.concat(lines));
}
const large = path.join(workDir, 'large.spr');
{
  const sample = fs.readFileSync(path.join(examplesDir, 'sample.spr'));
  const copies = Math.ceil((3 * 1024 * 1024) / sample.length);
  fs.writeFileSync(large, Buffer.concat(Array(copies).fill(sample)));
}
const png = path.join(workDir, 'photo.png');
fs.writeFileSync(png, Buffer.from('89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489', 'hex'));
const elf = sprintcat;

function run(args) {
  return spawnSync(sprintcat, args, {maxBuffer: 1 << 30});
}
const expected = new Map();
// The entries of a ZIP package, in order: [name, content] (stored or deflated, as the build had
// zlib or not: the browser's has none, so its packages store what sprintcat's deflate).
function zipEntries(bytes) {
  const b = Buffer.from(bytes);
  let end = b.length - 22;
  while (end >= 0 && b.readUInt32LE(end) !== 0x06054b50) --end;
  if (end < 0) return null;
  const entries = [];
  let at = b.readUInt32LE(end + 16);
  for (let n = b.readUInt16LE(end + 10); n > 0; --n) {
    const method = b.readUInt16LE(at + 10), compressed = b.readUInt32LE(at + 20);
    const nameLength = b.readUInt16LE(at + 28), local = b.readUInt32LE(at + 42);
    const name = b.toString('latin1', at + 46, at + 46 + nameLength);
    const data = local + 30 + b.readUInt16LE(local + 26) + b.readUInt16LE(local + 28);
    const raw = b.subarray(data, data + compressed);
    entries.push([name, method === 8 ? zlib.inflateRawSync(raw) : raw]);
    at += 46 + nameLength + b.readUInt16LE(at + 30) + b.readUInt16LE(at + 32);
  }
  return entries;
}

// A package is the same when its entries are, in the same order, whatever their compression.
function expectSamePackage(actual, expected, what) {
  if (!expect(expected.length > 4 && expected.readUInt32LE(0) === 0x04034b50, `${what}: sprintcat's is not a package`)) return false;
  const a = zipEntries(actual), e = zipEntries(expected);
  if (!expect(a !== null, `${what}: not a ZIP package`)) return false;
  if (!expect(a.map(([n]) => n).join(' ') === e.map(([n]) => n).join(' '), `${what}: entries ${a.map(([n]) => n)}, sprintcat ${e.map(([n]) => n)}`))
    return false;
  return a.every(([name, content], i) => expectSame(content, e[i][1], `${what}, ${name}`));
}

function sprintcatBytes(file, form, encoding) {
  const key = [file, form, encoding].join('\0');
  if (!expected.has(key)) expected.set(key, execFileSync(sprintcat, ['--to', form, '--encoding', encoding, file], {maxBuffer: 1 << 30}));
  return expected.get(key);
}
// sprintcat's message without its name and its hint at the command line.
function sprintcatMessage(args) {
  const result = run(args);
  return result.stderr.toString().trim().replace(/^sprintcat: /, '').replace(/ \(use --force .*\)$/, '')
      .replace(/ for '--encoding' \(see 'sprintcat --help'\)$/, '');
}
// What a reader reads: the words, whatever stands between them; raised and lowered digits as digits.
const kScripts = {'⁰': '0', '¹': '1', '²': '2', '³': '3', '⁴': '4', '⁵': '5', '⁶': '6', '⁷': '7', '⁸': '8', '⁹': '9',
  '⁺': '+', '⁻': '-', '⁼': '=', '⁽': '(', '⁾': ')', '₀': '0', '₁': '1', '₂': '2', '₃': '3', '₄': '4', '₅': '5',
  '₆': '6', '₇': '7', '₈': '8', '₉': '9', '₊': '+', '₋': '-', '₌': '=', '₍': '(', '₎': ')'};
function words(text) {
  return text.replace(/[\u00ad\ufeff]/g, '').replace(/[⁰¹²³⁴-⁹⁺⁻⁼⁽⁾₀-₎]/g, (c) => kScripts[c] || c)
      .split(/\s+/).filter(Boolean);
}
function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) ++i;
  return `word ${i}: ${JSON.stringify(a[i])} where the text form has ${JSON.stringify(b[i])}`;
}
const base64 = (file) => fs.readFileSync(file).toString('base64');

// The site as a person puts it on a server: a copy, with a page of our own for the module beside it.
const servedDir = path.join(workDir, 'served');
fs.rmSync(servedDir, {recursive: true, force: true});
fs.cpSync(siteDir, servedDir, {recursive: true});
const site = await serve(servedDir, {'module-test.html': '<!DOCTYPE html><title>module test</title><link rel="icon" href="data:,">'});
const browser = await launchChromium();
try {
  // ---- sprintfilter.mjs, imported by a page of the same origin.
  {
    const page = await browser.newPage();
    const seen = watch(page);
    await page.goto(site.origin + '/module-test.html');
    const info = await page.evaluate(async () => {
      window.sprintfilter = await import('./sprintfilter.mjs');
      window.fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      window.toBase64 = (output) => {
        const bytes = typeof output === 'string' ? new TextEncoder().encode(output) : output;
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return btoa(binary);
      };
      const {forms, codePages, defaultEncoding} = window.sprintfilter;
      return {forms, codePages, defaultEncoding};
    });
    expect(info.defaultEncoding === 'CP437', `the default code page is ${info.defaultEncoding}, not CP437`);
    const convertIn = (file, requests) => page.evaluate((bytes, requests) => {
      const document = window.fromBase64(bytes);
      return requests.map(({to, encoding, name}) => {
        try {
          const output = window.sprintfilter.convert(document, {to, encoding, name});
          return {bytes: window.toBase64(output), type: typeof output};
        } catch (error) {
          return {error: error.name + ': ' + error.message};
        }
      });
    }, base64(file), requests);

    const twoPages = ['CP437', 'CP850'];
    for (const file of [...samples, allBytes]) {
      const requests = [];
      for (const form of info.forms) for (const encoding of twoPages) requests.push({to: form.name, encoding, name: path.basename(file)});
      const results = await convertIn(file, requests);
      results.forEach((result, i) => {
        const {to, encoding} = requests[i];
        const what = `convert(${path.basename(file)}, {to: '${to}', encoding: '${encoding}'})`;
        if (!expect(!result.error, `${what} threw ${result.error}`)) return;
        const form = info.forms.find((f) => f.name === to);
        expect(result.type === (form.text ? 'string' : 'object'), `${what} gave a ${result.type}`);
        const ours = sprintcatBytes(file, to, encoding);
        const isPackage = ours.length > 4 && ours.readUInt32LE(0) === 0x04034b50;
        (isPackage ? expectSamePackage : expectSame)(Buffer.from(result.bytes, 'base64'), ours, what);
      });
    }
    // Every code page the page offers decodes every byte as sprintcat does, in the text and HTML
    // forms; so does every other single-byte page the core's iconv knows, in the text form, and
    // the other names of the DOS pages.
    {
      const alsoKnown = ['ISO-8859-2', 'ISO-8859-3', 'ISO-8859-4', 'ISO-8859-5', 'ISO-8859-6', 'ISO-8859-7',
        'ISO-8859-8', 'ISO-8859-9', 'ISO-8859-10', 'ISO-8859-11', 'ISO-8859-13', 'ISO-8859-14', 'ISO-8859-16',
        'CP1253', 'CP1254', 'CP1255', 'CP1256', 'CP1257', 'CP1258', 'KOI8-U', 'IBM850', 'cp852', '865'];
      const requests = [
        ...info.codePages.flatMap(({name}) => ['text', 'html'].map((to) => ({to, encoding: name, name: 'all-bytes.spr'}))),
        ...alsoKnown.map((encoding) => ({to: 'text', encoding, name: 'all-bytes.spr'})),
      ];
      const results = await convertIn(allBytes, requests);
      results.forEach((result, i) => {
        const {to, encoding} = requests[i];
        const what = `the code page ${encoding} (${to})`;
        if (expect(!result.error, `${what}: ${result.error}`))
          expectSame(Buffer.from(result.bytes, 'base64'), sprintcatBytes(allBytes, to, encoding), what);
      });
    }
    // A document given no name is named as sprintcat names standard input.
    {
      const [result] = await convertIn(path.join(examplesDir, 'sample.spr'), [{to: 'html', encoding: 'CP437', name: ''}]);
      const stdin = execFileSync(sprintcat, ['--to', 'html', '-'], {input: fs.readFileSync(path.join(examplesDir, 'sample.spr'))});
      expectSame(Buffer.from(result.bytes || '', 'base64'), stdin, 'convert without a name');
    }
    // Verdicts and refusals.
    for (const file of [...samples, png, elf]) {
      const got = await page.evaluate((bytes) => window.sprintfilter.identify(window.fromBase64(bytes)), base64(file));
      const line = run(['--identify', file]).stdout.toString().trim();
      const want = line.slice(file.length + 2);
      const shown = (got.sprint ? 'Sprint document' : 'not a Sprint document') + ` (${got.reason})`;
      expect(shown === want, `identify(${path.basename(file)}) is "${shown}", sprintcat says "${want}"`);
    }
    const refusals = [
      {file: png, options: {name: 'photo.png'}, name: 'NotSprintDocument', args: [png], shownAs: 'photo.png'},
      {file: elf, options: {name: 'sprintcat'}, name: 'NotSprintDocument', args: [elf], shownAs: 'sprintcat'},
      {file: samples[0], options: {encoding: 'CP999'}, name: 'UsageError', args: ['--encoding', 'CP999', samples[0]]},
      {file: samples[0], options: {to: 'pdf'}, name: 'UsageError', message: "unknown output form 'pdf'"},
      // Not a single-byte code page: refused with sprintcat's own words.
      {file: samples[0], options: {encoding: 'UTF-8'}, name: 'UsageError', args: ['--encoding', 'UTF-8', samples[0]]},
      // (Which byte comes first differs: Linux's iconv maps no 0x80, the core's begins a sequence there.)
      {file: samples[0], options: {encoding: 'SHIFT_JIS'}, name: 'UsageError', message: 'not a single-byte code page, since byte 0x8'},
    ];
    for (const refusal of refusals) {
      const error = await page.evaluate((bytes, options) => {
        try {
          window.sprintfilter.convert(window.fromBase64(bytes), options);
          return null;
        } catch (e) {
          return {name: e.name, message: e.message, isError: e instanceof Error};
        }
      }, base64(refusal.file), refusal.options);
      const what = `convert(${path.basename(refusal.file)}, ${JSON.stringify(refusal.options)})`;
      if (!expect(error && error.isError, `${what} did not throw an Error`)) continue;
      expect(error.name === refusal.name, `${what} threw ${error.name}, not ${refusal.name}`);
      if (refusal.args) {
        let want = sprintcatMessage(refusal.args);
        if (refusal.shownAs) want = want.replace(`'${refusal.file}'`, `'${refusal.shownAs}'`);
        expect(error.message === want, `${what}: "${error.message}", sprintcat says "${want}"`);
      } else {
        expect(error.message.startsWith(refusal.message), `${what}: "${error.message}"`);
      }
    }
    expect(seen.errors.length === 0, `module page: ${seen.errors.join('; ')}`);
    await page.close();
  }

  // ---- The page, served and from disk.
  const sample = path.join(examplesDir, 'sample.spr');
  const downloads = path.join(workDir, 'downloads');
  fs.rmSync(downloads, {recursive: true, force: true});
  fs.mkdirSync(downloads, {recursive: true});

  async function viewer(url, label) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 1000, height: 900});
    const seen = watch(page);
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'ready', {timeout: 60000});
    return {context, page, seen, label};
  }
  async function expectWords(page, file, label) {
    const shown = await page.evaluate(() => document.getElementById('document').contentDocument.body.innerText);
    const want = words(sprintcatBytes(file, 'text', 'CP437').toString());
    const got = words(shown);
    expect(got.join(' ') === want.join(' '), `${label}: the page's words are not the document's (${firstDifference(got, want)})`);
  }
  async function srcdocOf(page) {
    return page.evaluate(() => document.getElementById('document').srcdoc);
  }
  function onlyFrom(seen, allowed, label) {
    const foreign = seen.requests.filter((url) => !allowed.some((prefix) => url.startsWith(prefix)));
    expect(foreign.length === 0, `${label}: requests beyond the page's origin: ${foreign.join(', ')}`);
    expect(seen.errors.length === 0, `${label}: ${seen.errors.join('; ')}`);
  }

  // Served.
  {
    const {context, page, seen} = await viewer(site.origin + '/index.html', 'served');
    // The keyboard reaches the chooser, the code page and the save buttons, in that order.
    const order = [];
    for (let i = 0; i < 4; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.dataset.form || document.activeElement.tagName));
    }
    expect(order[0] === 'file', `the first Tab reaches ${order[0]}, not the document chooser`);

    let state = await chooseFile(page, sample);
    if (expect(state === 'shown', `served: sample.spr ends as "${state}"`)) {
      await expectWords(page, sample, 'served');
      expect(await srcdocOf(page) === sprintcatBytes(sample, 'html', 'CP437').toString(), 'served: the frame is not sprintcat\'s HTML form');
      if (screenshot) await page.screenshot({path: screenshot, fullPage: true});
      // Once a document is shown, Tab goes on from the chooser to the code page and every save button.
      const forms = await page.$$eval('#saves button', (all) => all.map((b) => b.dataset.form));
      const reached = [];
      await page.focus('#file');
      for (let i = 0; i <= forms.length; ++i) {
        await page.keyboard.press('Tab');
        reached.push(await page.evaluate(() => document.activeElement.id || document.activeElement.dataset.form || ''));
      }
      expect(reached.join(' ') === ['encoding', ...forms].join(' '), `Tab from the chooser reaches ${reached.join(', ')}`);
      // Another code page renders again.
      await page.select('#encoding', 'CP850');
      await page.waitForFunction(() => document.body.dataset.state === 'shown' &&
          document.getElementById('document').srcdoc.length > 0, {timeout: 60000});
      await page.waitForFunction((want) => document.getElementById('document').srcdoc === want, {timeout: 30000},
          sprintcatBytes(sample, 'html', 'CP850').toString()).catch(() => expect(false, 'served: CP850 does not render sprintcat\'s HTML in CP850'));
      // Every save button gives sprintcat's bytes under the document's name.
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, eventsEnabled: true,
        browserContextId: context.id});
      const buttons = await page.$$eval('#saves button', (all) => all.map((b) => ({form: b.dataset.form, label: b.textContent})));
      expect(['text', 'html', 'rtf'].every((f) => buttons.some((b) => b.form === f)), `save buttons: ${buttons.map((b) => b.label)}`);
      for (const {form, label} of buttons) {
        const extension = label.replace('Save ', '');
        const target = path.join(downloads, 'sample' + extension);
        const finished = new Promise((resolve) => {
          const listener = (event) => {
            if (event.state === 'completed' || event.state === 'canceled') {
              session.off('Browser.downloadProgress', listener);
              resolve(event.state);
            }
          };
          session.on('Browser.downloadProgress', listener);
        });
        await page.click(`#saves button[data-form="${form}"]`);
        const how = await Promise.race([finished, new Promise((resolve) => setTimeout(() => resolve('timed out'), 30000))]);
        if (expect(how === 'completed' && fs.existsSync(target), `saving ${form}: ${how}, ${target} ${fs.existsSync(target) ? 'is there' : 'is missing'}`)) {
          const ours = sprintcatBytes(sample, form, 'CP850');
          const isPackage = ours.length > 4 && ours.readUInt32LE(0) === 0x04034b50;
          (isPackage ? expectSamePackage : expectSame)(fs.readFileSync(target), ours, `the saved ${path.basename(target)}`);
        }
      }
      await page.select('#encoding', 'CP437');
      await page.waitForFunction(() => document.body.dataset.state === 'shown', {timeout: 60000});
    }

    // A PNG is refused in plain words.
    state = await chooseFile(page, png);
    expect(state === 'refused', `served: a PNG ends as "${state}"`);
    const said = await page.$eval('#message', (m) => m.hidden ? '' : m.textContent);
    expect(said === "'photo.png' is not a Sprint document: a PNG image", `served: a PNG is met with "${said}"`);
    expect(await page.$eval('#view', (v) => v.hidden), 'served: the refused PNG leaves the last document shown');

    // A large document shows progress while it converts, off the main thread.
    await page.evaluate(() => {
      window.progressSeen = [];
      new MutationObserver(() => {
        const p = document.getElementById('progress');
        if (!p.hidden) window.progressSeen.push(p.value);
      }).observe(document.getElementById('progress'), {attributes: true});
    });
    state = await chooseFile(page, large);
    expect(state === 'shown', `served: the large document ends as "${state}"`);
    const progressSeen = await page.evaluate(() => window.progressSeen);
    expect(progressSeen.some((v) => v > 0 && v < 1), `served: no progress shown for a ${fs.statSync(large).size}-byte document (${progressSeen.length} updates)`);
    expect(await page.$eval('#progress', (p) => p.hidden), 'served: the progress bar stays after the document is shown');

    // A phone's width, and the system's dark mode.
    await page.setViewport({width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    expect(width <= 360, `at a phone's width (360 px) the page is ${width} px wide`);
    await page.setViewport({width: 1000, height: 900});
    const light = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
    const dark = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const luminance = (color) => {
      const [r, g, b] = color.match(/\d+/g).map(Number);
      return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
    };
    expect(luminance(light) > 0.7 && luminance(dark) < 0.3, `dark mode: the page's background is ${light} in light and ${dark} in dark`);
    await page.emulateMediaFeatures([]);

    onlyFrom(seen, [site.origin + '/', 'blob:' + site.origin + '/', 'data:', 'about:'], 'served');
    await context.close();
  }

  // From disk: the same index.html, fetching nothing.
  {
    const url = 'file://' + path.resolve(siteDir, 'index.html');
    const {context, page, seen} = await viewer(url, 'file');
    const state = await chooseFile(page, sample);
    if (expect(state === 'shown', `from disk: sample.spr ends as "${state}"`)) await expectWords(page, sample, 'from disk');
    onlyFrom(seen, [url, 'blob:', 'data:', 'about:'], 'from disk');
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}

if (failures.length) {
  for (const failure of failures) console.log('FAILED: ' + failure);
  process.exit(1);
}
console.log(`web viewer: ${samples.length} samples in every form, the code pages, the page served and from disk: all as sprintcat`);
