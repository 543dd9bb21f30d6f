// worker.js -- the page's conversions off its main thread: the document is held here, in the
// core's memory, and converted whenever the page asks for a form or another code page.
//
// Messages in: {open: id, bytes, name}, {convert: id, to, encoding}. Out: {ready: forms, codePages,
// defaultEncoding}; {opened: id, verdict}; {progress: id, read, total}; {converted: id, pieces} (the
// output's pieces, handed over, not copied) or {failed: id, name, message}.
/* global createSprintfilterCore, sprintfilterApi */
'use strict';

// Below this size a document converts faster than progress could be shown.
const kProgressFrom = 2 * 1024 * 1024;

const started = createSprintfilterCore().then((core) => {
  const api = sprintfilterApi(core);
  self.postMessage({ready: {forms: api.forms, codePages: api.codePages, defaultEncoding: api.defaultEncoding}});
  return api;
});
let held = null;  // the open document: {name, document}

self.onmessage = async (event) => {
  const api = await started;
  const message = event.data;
  if (message.open !== undefined) {
    if (held) held.document.close();
    held = null;
    const bytes = new Uint8Array(message.bytes);
    const verdict = api.identify(bytes);
    if (verdict.sprint) held = {name: message.name, document: api.openDocument(bytes)};
    self.postMessage({opened: message.open, verdict});
    return;
  }
  if (message.convert !== undefined) {
    const id = message.convert;
    try {
      if (!held) throw new Error('no document is open');
      const showProgress = held.document.length >= kProgressFrom;
      const pieces = held.document.convertPieces({to: message.to, encoding: message.encoding, name: held.name},
          showProgress ? (read, total) => self.postMessage({progress: id, read, total}) : null);
      self.postMessage({converted: id, pieces}, pieces.map((piece) => piece.buffer));
    } catch (error) {
      self.postMessage({failed: id, name: error.name, message: error.message});
    }
  }
};
