// page.js -- the viewer page: a document chosen or dropped, shown as the HTML form renders it,
// re-rendered in another code page, saved in any form; all conversions run in the worker.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const fileInput = $('file');
  const drop = $('drop');
  const encodingPicker = $('encoding');
  const saves = $('saves');
  const message = $('message');
  const progress = $('progress');
  const view = $('view');
  const frame = $('document');
  const nameShown = $('name');

  const workerSource = $('sprintfilter-worker').textContent;
  const worker = new Worker(URL.createObjectURL(new Blob([workerSource], {type: 'text/javascript'})));

  let forms = [];
  let documentName = '';
  let nextId = 1;
  let shownId = 0;  // the latest document or rendering asked for; answers to older ones are dropped
  const waiting = new Map();  // id -> {resolve, reject}
  const verdicts = new Map();  // id of an open -> its resolve, called with the worker's verdict

  function setState(state) {
    document.body.dataset.state = state;
  }

  function say(text, refused = false) {
    message.textContent = text;
    message.classList.toggle('refused', refused);
    message.setAttribute('role', refused ? 'alert' : 'status');
    message.hidden = text === '';
  }

  worker.onmessage = (event) => {
    const reply = event.data;
    if (reply.ready) return start(reply.ready);
    if (reply.opened !== undefined) {
      const resolve = verdicts.get(reply.opened);
      verdicts.delete(reply.opened);
      return resolve && resolve(reply.verdict);
    }
    if (reply.progress !== undefined) {
      progress.hidden = false;
      progress.value = reply.total ? reply.read / reply.total : 0;
      return;
    }
    const id = reply.converted !== undefined ? reply.converted : reply.failed;
    const pending = waiting.get(id);
    if (!pending) return;
    waiting.delete(id);
    if (reply.converted !== undefined) {
      pending.resolve(reply.pieces);
    } else {
      const error = new Error(reply.message);
      error.name = reply.name;
      pending.reject(error);
    }
  };
  worker.onerror = (event) => {
    say('The converter could not start: ' + (event.message || 'unknown error'), true);
    setState('broken');
  };

  function start(ready) {
    forms = ready.forms;
    for (const page of ready.codePages) {
      const option = new Option(page.label, page.name, page.name === ready.defaultEncoding,
          page.name === ready.defaultEncoding);
      encodingPicker.add(option);
    }
    for (const form of forms) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Save ' + form.extension;
      button.dataset.form = form.name;
      button.disabled = true;
      button.title = 'Save the document as ' + form.name + ' (' + form.extension + ')';
      button.addEventListener('click', () => save(form));
      saves.append(button);
    }
    if (document.body.dataset.state === 'empty') setState('ready');
  }

  function convert(to) {
    const id = nextId++;
    return {id, done: new Promise((resolve, reject) => {
      waiting.set(id, {resolve, reject});
      worker.postMessage({convert: id, to, encoding: encodingPicker.value});
    })};
  }

  function enable(on) {
    encodingPicker.disabled = !on;
    for (const button of saves.querySelectorAll('button')) button.disabled = !on;
  }

  async function open(file) {
    if (!file) return;
    performance.clearMarks();
    performance.mark('sprintfilter:chosen');
    documentName = file.name;
    setState('loading');
    enable(false);
    view.hidden = true;
    say('Reading ' + file.name + ' …');
    const bytes = await file.arrayBuffer();
    const id = nextId++;
    shownId = id;
    const verdict = await new Promise((resolve) => {
      verdicts.set(id, resolve);
      worker.postMessage({open: id, bytes, name: file.name}, [bytes]);
    });
    if (id !== shownId) return;  // another document was chosen meanwhile
    if (!verdict.sprint) {
      say("'" + file.name + "' is not a Sprint document: " + verdict.reason, true);
      setState('refused');
      return;
    }
    await render();
  }

  // The document as its HTML form, in the frame.
  async function render() {
    const request = convert('html');
    shownId = request.id;
    setState('rendering');
    let pieces;
    try {
      pieces = await request.done;
    } catch (error) {
      if (request.id !== shownId) return;
      progress.hidden = true;
      say(error.message, true);
      setState('failed');
      return;
    }
    if (request.id !== shownId) return;
    progress.hidden = true;
    const decoder = new TextDecoder();
    let html = '';
    for (const piece of pieces) html += decoder.decode(piece, {stream: true});
    html += decoder.decode();
    frame.addEventListener('load', () => {
      fitFrame();
      performance.mark('sprintfilter:rendered');
      say('');
      enable(true);
      setState('shown');
    }, {once: true});
    nameShown.textContent = documentName;
    view.hidden = false;
    frame.srcdoc = html;
  }

  // The frame as tall as the document, so the page scrolls rather than a box inside it.
  function fitFrame() {
    const inner = frame.contentDocument;
    if (!inner || !inner.documentElement) return;
    frame.style.height = '0px';
    frame.style.height = inner.documentElement.scrollHeight + 'px';
  }

  function baseName(name) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? name.slice(0, dot) : name;
  }

  async function save(form) {
    const button = saves.querySelector('button[data-form="' + form.name + '"]');
    button.disabled = true;
    try {
      const pieces = await convert(form.name).done;
      progress.hidden = true;
      const blob = new Blob(pieces, {type: 'application/octet-stream'});
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = baseName(documentName) + form.extension;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60 * 1000);
    } catch (error) {
      progress.hidden = true;
      say(error.message, true);
    } finally {
      button.disabled = false;
    }
  }

  fileInput.addEventListener('change', () => open(fileInput.files[0]));
  encodingPicker.addEventListener('change', () => render());
  window.addEventListener('resize', fitFrame);
  // A document dropped anywhere on the page is opened; the browser must not navigate to it.
  for (const type of ['dragenter', 'dragover']) {
    document.addEventListener(type, (event) => {
      event.preventDefault();
      drop.classList.add('over');
    });
  }
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) drop.classList.remove('over');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (file) open(file);
  });
})();
