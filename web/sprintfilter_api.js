// sprintfilter_api.js -- convert and identify over the WebAssembly core (binding.cpp), shared by
// sprintfilter.mjs, the page's worker and nothing else: one function that takes the started core.
//
// A document is copied once into the core's memory; the output comes back piece by piece (64 KiB
// at most each) as the renderer writes it, so the core never holds it whole.

/* exported sprintfilterApi */
function sprintfilterApi(core) {
  'use strict';

  // Outcomes of sf_convert (binding.cpp), and the Error names they become.
  const kConverted = 0;
  const kErrorNames = {1: 'ReadError', 2: 'UsageError', 3: 'NotSprintDocument'};
  // identify looks at no more than the first 64 KiB, as sprintcat does; one byte more tells it
  // that the document goes on.
  const kIdentifyPrefix = 64 * 1024;

  // Every form the host side has, in its order: name, file-name extension, and whether the
  // output is text (a string) or bytes (a Uint8Array).
  const forms = core.UTF8ToString(core._sf_forms()).split('\n').filter(Boolean).map((line) => {
    const [name, extension, content] = line.split(' ');
    return Object.freeze({name, extension, text: content === 'text'});
  });
  const defaultEncoding = core.UTF8ToString(core._sf_default_encoding());

  // The code pages the page offers, each decoded exactly as sprintcat decodes it on Linux (the
  // browser tests hold every one to it). Any other name the core's converter knows works too.
  const codePages = Object.freeze([
    {name: 'CP437', label: 'DOS: United States (437)'},
    {name: 'CP850', label: 'DOS: Western Europe (850)'},
    {name: 'CP852', label: 'DOS: Central Europe (852)'},
    {name: 'CP865', label: 'DOS: Nordic (865)'},
    {name: 'CP866', label: 'DOS: Cyrillic (866)'},
    {name: 'CP1252', label: 'Windows: Western (1252)'},
    {name: 'CP1250', label: 'Windows: Central Europe (1250)'},
    {name: 'CP1251', label: 'Windows: Cyrillic (1251)'},
    {name: 'ISO-8859-1', label: 'ISO 8859-1 (Latin 1)'},
    {name: 'ISO-8859-15', label: 'ISO 8859-15 (Latin 9)'},
    {name: 'KOI8-R', label: 'KOI8-R (Russian)'},
  ].map(Object.freeze));

  function bytesOf(document) {
    if (document instanceof Uint8Array) return document;
    if (document instanceof ArrayBuffer) return new Uint8Array(document);
    if (ArrayBuffer.isView(document)) return new Uint8Array(document.buffer, document.byteOffset, document.byteLength);
    throw new TypeError('a document is a Uint8Array, an ArrayBuffer or another view of bytes');
  }

  // A C string in the core's memory for the length of fn.
  function withString(text, fn) {
    const size = core.lengthBytesUTF8(text) + 1;
    const at = core._malloc(size);
    try {
      core.stringToUTF8(text, at, size);
      return fn(at);
    } finally {
      core._free(at);
    }
  }

  // The bytes copied into the core's memory for the length of fn.
  function withBytes(bytes, fn) {
    const at = core._malloc(Math.max(bytes.length, 1));
    if (at === 0) throw new RangeError('out of memory for a document of ' + bytes.length + ' bytes');
    try {
      core.HEAPU8.set(bytes, at);
      return fn(at);
    } finally {
      core._free(at);
    }
  }

  function formNamed(name) {
    return forms.find((form) => form.name === name);
  }

  // A document held in the core's memory, to be converted as often as the page asks (another
  // form, another code page) without copying it again. close() gives the memory back.
  function openDocument(document) {
    const bytes = bytesOf(document);
    const length = bytes.length;
    let at = core._malloc(Math.max(length, 1));
    if (at === 0) throw new RangeError('out of memory for a document of ' + length + ' bytes');
    core.HEAPU8.set(bytes, at);
    return {
      length,
      // The output as the pieces it was written in (Uint8Arrays); onProgress(read, total) hears
      // how far the reading has come with every piece.
      convertPieces(options = {}, onProgress = null) {
        if (at === 0) throw new Error('the document was closed');
        const {to = 'text', encoding = defaultEncoding, name = ''} = options;
        const pieces = [];
        core.takeOutput = (data, count, read, total) => {
          pieces.push(core.HEAPU8.slice(data, data + count));
          if (onProgress) onProgress(read, total);
        };
        let outcome;
        try {
          outcome = withString(String(to), (form) => withString(String(encoding), (page) =>
            withString(String(name), (title) => core._sf_convert(at, length, form, page, title))));
        } finally {
          core.takeOutput = null;
        }
        if (outcome !== kConverted) {
          const error = new Error(core.UTF8ToString(core._sf_message()));
          error.name = kErrorNames[outcome] || 'Error';
          throw error;
        }
        return pieces;
      },
      convert(options = {}, onProgress = null) {
        const pieces = this.convertPieces(options, onProgress);
        const form = formNamed(options.to || 'text');
        if (form.text) {
          const decoder = new TextDecoder('utf-8', {fatal: true});
          let text = '';
          for (const piece of pieces) text += decoder.decode(piece, {stream: true});
          return text + decoder.decode();
        }
        const joined = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length, 0));
        let offset = 0;
        for (const piece of pieces) {
          joined.set(piece, offset);
          offset += piece.length;
        }
        return joined;
      },
      close() {
        if (at !== 0) core._free(at);
        at = 0;
      },
    };
  }

  // The document in a form, as `sprintcat --to TO --encoding ENCODING NAME` writes it: a string,
  // or a Uint8Array for a form that is bytes. name titles the HTML and RTF (without one, the
  // document is named as sprintcat names standard input). Throws an Error with sprintcat's
  // message: NotSprintDocument, UsageError (an unknown form, or a code page that is unknown or
  // not single-byte) or ReadError.
  function convert(document, options = {}) {
    const held = openDocument(document);
    try {
      return held.convert(options);
    } finally {
      held.close();
    }
  }

  // sprintcat --identify's verdict: {sprint, reason}.
  function identify(document) {
    const bytes = bytesOf(document);
    const looked = bytes.subarray(0, kIdentifyPrefix + 1);
    return withBytes(looked, (at) => {
      const sprint = core._sf_identify(at, looked.length) === 1;
      return {sprint, reason: core.UTF8ToString(core._sf_message())};
    });
  }

  return Object.freeze({forms: Object.freeze(forms), codePages, defaultEncoding, convert, identify, openDocument});
}
