// The renderer: the WebAssembly module (texmap-core.mjs, built from
// web/texmap_web.cpp) loaded, or its failure explained, and the texts and
// pictures read out of its memory.
//
// texmap.js imports this module first and it imports nothing, so it runs
// before any other of the page's modules: from its first line on the page
// reports its own failures (index.html reports those before it runs).
window.texmapStarted = true;

export const byId = (id) => document.getElementById(id);

// A renderer that cannot start says what failed and what to do, in place
// of the picture; the controls stay disabled, as index.html has them.
const loadStatus = byId('loadStatus');
export function loadFailed(text) {
  loadStatus.textContent = text;
  loadStatus.classList.add('failed');
  throw new Error(text);
}
if (typeof WebAssembly !== 'object') {
  loadFailed('This browser cannot run WebAssembly, which the renderer is made of: open the page in a current browser ' +
             'with WebAssembly turned on.');
}
let createTexmapCore;
try {
  ({ default: createTexmapCore } = await import('./texmap-core.mjs'));
} catch (error) {
  loadFailed(`The renderer's module texmap-core.mjs could not be loaded (${error.message}): check that all of the ` +
             "page's files are on the server, then load the page again.");
}
// The page fetches and compiles the .wasm itself, so that a file missing
// and a file damaged get their own sentences.
class MissingFile extends Error {}
let loaded;
try {
  let failed;
  const failure = new Promise((_, reject) => { failed = reject; });
  const instantiateWasm = (imports, receive) => {
    fetch(new URL('texmap-core.wasm', import.meta.url))
      .catch((error) => { throw new MissingFile(error.message); })
      .then((response) => {
        if (!response.ok) throw new MissingFile(`HTTP ${response.status}`);
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then(({ instance, module }) => receive(instance, module))
      .catch(failed);
    return {};
  };
  loaded = await Promise.race([createTexmapCore({ instantiateWasm }), failure]);
} catch (error) {
  loadFailed(error instanceof MissingFile
    ? `The renderer's file texmap-core.wasm could not be loaded (${error.message}): check that all of the page's ` +
      'files are on the server, then load the page again.'
    : `The renderer's file texmap-core.wasm is damaged or not WebAssembly (${error.message}): build the page again ` +
      '(make web) and load it again.');
}
export const core = loaded;

const decoder = new TextDecoder();

// `length` bytes of UTF-8 at `pointer` in the module's memory.
export function moduleString(pointer, length) {
  return decoder.decode(core.HEAPU8.subarray(pointer, pointer + length));
}

// The programs' own titles, report texts and defaults come from the module
// (the page holds no copy); the text numbers are texmap_text's
// (texmap_web.cpp).
export const moduleText = (which) => moduleString(core._texmap_text(which), core._texmap_text_length());
export const NOT_ENOUGH_MEMORY = moduleText(15);

// The last failure's report.
export const moduleMessage = () => moduleString(core._texmap_message(), core._texmap_message_length());

export function showPicture(canvas, pointer, width, height) {
  // The module's memory may have grown since the last call: read it afresh.
  const pixels = new Uint8ClampedArray(core.HEAPU8.buffer, pointer, width * height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
}
