// The page's half of texmap: the window's controls and rules around the
// WebAssembly renderer (texmap-core.mjs, built from web/texmap_web.cpp),
// with live redrawing, the comparison view, corner dragging and a link that
// holds the state.

// From here on this file reports its own failures (index.html reports
// those before it runs).
window.texmapStarted = true;

const NOT_ENOUGH_MEMORY = 'Not enough memory.';

// texmap_draw's result bits (texmap_web.cpp).
const REACHED_FILL = 1;
const PRESENTED = 2;

// The slider's Page Up and Page Down step, as in the window.
const PAGE_SIZE = 2;
// How near a corner, in frame pixels, a press picks it up.
const GRAB_RADIUS = 8;

const byId = (id) => document.getElementById(id);
const fields = Array.from({ length: 12 }, (_, i) => byId(`Edit${i + 1}`));
const affineButton = byId('RadioButton1');
const perspectiveButton = byId('RadioButton2');
const slider = byId('TrackBar1');
const repeatLabel = byId('lblRepeat');
const redrawButton = byId('SpeedButton1');
const frameCanvas = byId('Image2');
const messageBox = byId('message');
const live = byId('live');
const sideBySide = byId('sideBySide');
const comparisonView = byId('comparisonView');
const comparisonCanvas = byId('comparison');
const comparisonMessage = byId('comparisonMessage');
const link = byId('link');

// A renderer that cannot start says what failed and what to do, in place
// of the picture; the controls stay disabled, as index.html has them.
const loadStatus = byId('loadStatus');
function loadFailed(text) {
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
let core;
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
  core = await Promise.race([createTexmapCore({ instantiateWasm }), failure]);
} catch (error) {
  loadFailed(error instanceof MissingFile
    ? `The renderer's file texmap-core.wasm could not be loaded (${error.message}): check that all of the page's ` +
      'files are on the server, then load the page again.'
    : `The renderer's file texmap-core.wasm is damaged or not WebAssembly (${error.message}): build the page again ` +
      '(make web) and load it again.');
}
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The window's titles, defaults and ranges, all in this one place: a link
// that does not name a value gets its default from here, and so does the
// reset. (The defaults are the ones the controls are written with in
// index.html; the repeat range is the module's.)
function pageSettings() {
  return {
    startTitle: 'Texture Mapping Demo',
    modeTitles: [
      'Perspective Texture Mapping Test: AFFINE (LINEAR)',
      'Perspective Texture Mapping Test: PERSPECTIVE (PERFECT)',
    ],
    mode: affineButton.defaultChecked ? 0 : 1,
    repeat: Number(slider.defaultValue),
    texts: fields.map((field) => field.defaultValue),
    live: live.defaultChecked,
    sideBySide: sideBySide.defaultChecked,
    minRepeat: core._texmap_min_repeat(),
    maxRepeat: core._texmap_max_repeat(),
  };
}
const settings = pageSettings();
const { minRepeat, maxRepeat } = settings;

// The slider's range and its ticks, one at every whole value.
slider.min = String(minRepeat);
slider.max = String(maxRepeat);
for (let repeat = minRepeat; repeat <= maxRepeat; ++repeat) {
  byId('ticks').append(new Option('', String(repeat)));
}

// Whether the picture on show came from a pass, so its corners can be dragged.
let picturePresented = false;

function currentMode() {
  // Only the first button is consulted, as in the window.
  return affineButton.checked ? 0 : 1;
}

function setTitle(text) {
  document.title = text;
  byId('caption').textContent = text;
}

function showPicture(canvas, pointer, width, height) {
  // The module's memory may have grown since the last call: read it afresh.
  const pixels = new Uint8ClampedArray(core.HEAPU8.buffer, pointer, width * height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
}

function moduleMessage() {
  const start = core._texmap_message();
  return decoder.decode(core.HEAPU8.subarray(start, start + core._texmap_message_length()));
}

// Hands the twelve texts to the module as UTF-8, as the window hands its
// fields to the conversion; false when the module has no room for them.
function writeTexts() {
  const encoded = fields.map((field) => encoder.encode(field.value));
  const total = encoded.reduce((sum, bytes) => sum + bytes.length, 0);
  const text = core._texmap_input_text(total);
  if (!text) return false;
  const lengths = new Int32Array(core.HEAPU8.buffer, core._texmap_input_lengths(), 12);
  let offset = text;
  encoded.forEach((bytes, i) => {
    core.HEAPU8.set(bytes, offset);
    offset += bytes.length;
    lengths[i] = bytes.length;
  });
  return true;
}

// The window's render pass: a failure shows its message next to the redraw
// button and leaves the picture as it was; the title changes once the pass
// reaches its fill stage. `focusBadField`: a field that is not an integer
// gets the focus with its text selected, as after the window's report; not
// while typing, where it would take the focus from the field being typed in.
function redraw({ focusBadField = false } = {}) {
  if (!writeTexts()) {
    messageBox.textContent = NOT_ENOUGH_MEMORY;
    return;
  }
  const mode = currentMode();
  const repeat = Number(slider.value);
  const result = core._texmap_draw(mode, repeat);
  if (result & REACHED_FILL) setTitle(settings.modeTitles[mode]);
  if (result & PRESENTED) {
    showPicture(frameCanvas, core._texmap_picture(), core._texmap_frame_width(), core._texmap_frame_height());
    picturePresented = true;
    messageBox.textContent = '';
  } else {
    messageBox.textContent = moduleMessage();
    const bad = core._texmap_bad_field();
    if (focusBadField && bad >= 0) {
      fields[bad].focus();
      fields[bad].select();
    }
  }
  if (sideBySide.checked) drawComparison(mode, repeat);
}

// What texmap-render --compare draws for the same corners, repeat and mode.
function drawComparison(mode, repeat) {
  if (core._texmap_compare(mode, repeat)) {
    showPicture(comparisonCanvas, core._texmap_comparison(), 3 * core._texmap_frame_width(), core._texmap_frame_height());
    comparisonMessage.textContent = '';
  } else {
    comparisonMessage.textContent = moduleMessage();
  }
}

function redrawIfLive() {
  if (live.checked) redraw();
}

// The state of the page, which the address and the link hold whole: mode,
// repeat, the twelve texts exactly as typed and the options.
function currentState() {
  return {
    mode: currentMode(),
    repeat: Number(slider.value),
    texts: fields.map((field) => field.value),
    live: live.checked,
    sideBySide: sideBySide.checked,
  };
}

const onOff = (value) => (value ? 'on' : 'off');

function stateFragment(state) {
  const fragment = new URLSearchParams();
  fragment.set('mode', state.mode === 0 ? 'affine' : 'perspective');
  fragment.set('repeat', String(state.repeat));
  fields.forEach((field, i) => fragment.set(field.id, state.texts[i]));
  fragment.set('side', onOff(state.sideBySide));
  fragment.set('live', onOff(state.live));
  return fragment.toString();
}

// A fragment's state: what it does not name, or names with a value that is
// not one of the control's, takes its default, so a link always shows one
// whole state and never mixes in what the page showed before.
function fragmentState(text) {
  const fragment = new URLSearchParams(text);
  const state = {
    mode: settings.mode, repeat: settings.repeat, texts: [...settings.texts],
    live: settings.live, sideBySide: settings.sideBySide,
  };
  const mode = fragment.get('mode');
  if (mode === 'affine') state.mode = 0;
  if (mode === 'perspective') state.mode = 1;
  const repeat = fragment.get('repeat');
  if (repeat !== null && /^[0-9]+$/.test(repeat) && Number(repeat) >= minRepeat && Number(repeat) <= maxRepeat) {
    state.repeat = Number(repeat);
  }
  fields.forEach((field, i) => {
    const text = fragment.get(field.id);
    if (text !== null) state.texts[i] = text;
  });
  for (const [key, name] of [['side', 'sideBySide'], ['live', 'live']]) {
    const value = fragment.get(key);
    if (value === 'on') state[name] = true;
    if (value === 'off') state[name] = false;
  }
  return state;
}

function applyState(state) {
  (state.mode === 0 ? affineButton : perspectiveButton).checked = true;
  slider.value = String(state.repeat);
  repeatLabel.textContent = slider.value;
  fields.forEach((field, i) => { field.value = state.texts[i]; });
  live.checked = state.live;
  sideBySide.checked = state.sideBySide;
  comparisonView.hidden = !state.sideBySide;
}

// The address follows every change, but at most every ADDRESS_INTERVAL ms:
// a drag or a held key changes the state far more often than the browser
// lets a page rewrite its address. The last change is always written, at
// the end of a drag at once. The link is written with the address, so the
// two are always the same.
const ADDRESS_INTERVAL = 250;
// Longer texts make a link that browsers refuse or cut (and nobody can
// paste); raw text length is a lower bound of the encoded length, so it
// decides without encoding a huge text on every keystroke.
const MAX_LINK_LENGTH = 65536;
const linkNote = byId('linkNote');
let lastAddressWrite = -Infinity;
let addressTimer = 0;

function writeAddress() {
  clearTimeout(addressTimer);
  addressTimer = 0;
  lastAddressWrite = performance.now();
  const state = currentState();
  const textLength = state.texts.reduce((sum, text) => sum + text.length, 0);
  const fragment = textLength > MAX_LINK_LENGTH ? null : stateFragment(state);
  if (fragment === null || fragment.length > MAX_LINK_LENGTH) {
    // The address then names no picture rather than a wrong one.
    history.replaceState(null, '', location.pathname + location.search);
    link.removeAttribute('href');
    linkNote.textContent = `The texts are too long for a link (${textLength} characters; a link holds at most ` +
      `${MAX_LINK_LENGTH}): the address leaves them out.`;
    return;
  }
  history.replaceState(null, '', `#${fragment}`);
  link.href = `#${fragment}`;
  linkNote.textContent = '';
}

function stateChanged() {
  if (addressTimer) return;
  const wait = lastAddressWrite + ADDRESS_INTERVAL - performance.now();
  if (wait <= 0) writeAddress();
  else addressTimer = setTimeout(writeAddress, wait);
}

// Whatever is still waiting is written now (the end of a drag; before the
// link is used).
function flushAddress() {
  if (addressTimer) writeAddress();
}

function sliderMoved() {
  repeatLabel.textContent = slider.value;
  stateChanged();
  redrawIfLive();
}

// Dragging a corner: the pointer's frame pixel, and the X and Y that bring
// the corner there at its own depth.
function framePixel(event) {
  const box = frameCanvas.getBoundingClientRect();
  return {
    column: Math.floor(((event.clientX - box.left) * frameCanvas.width) / box.width),
    row: Math.floor(((event.clientY - box.top) * frameCanvas.height) / box.height),
  };
}

function cornerNear({ column, row }) {
  if (!picturePresented) return -1;
  let nearest = -1;
  let nearestDistance = GRAB_RADIUS * GRAB_RADIUS;
  for (let corner = 0; corner < 4; ++corner) {
    const dx = core._texmap_corner(corner, 3) - column;
    const dy = core._texmap_corner(corner, 4) - row;
    const distance = dx * dx + dy * dy;
    if (distance <= nearestDistance) {
      nearest = corner;
      nearestDistance = distance;
    }
  }
  return nearest;
}

// Pointer positions become 32-bit integers well inside their range, so the
// module's projection sums cannot wrap.
const clampPixel = (value) => Math.max(-(2 ** 24), Math.min(2 ** 24, value));

let dragged = -1;
frameCanvas.addEventListener('pointerdown', (event) => {
  if (event.button !== 0) return;
  dragged = cornerNear(framePixel(event));
  if (dragged < 0) return;
  frameCanvas.setPointerCapture(event.pointerId);
  frameCanvas.classList.add('dragging');
  event.preventDefault();
});
frameCanvas.addEventListener('pointermove', (event) => {
  if (dragged < 0) {
    frameCanvas.classList.toggle('over-corner', cornerNear(framePixel(event)) >= 0);
    return;
  }
  const { column, row } = framePixel(event);
  const x = core._texmap_unproject_x(dragged, clampPixel(column));
  const y = core._texmap_unproject_y(dragged, clampPixel(row));
  fields[3 * dragged].value = String(x);
  fields[3 * dragged + 1].value = String(y);
  stateChanged();
  redraw();
});
const endDrag = () => {
  if (dragged >= 0) flushAddress();
  dragged = -1;
  frameCanvas.classList.remove('dragging');
};
frameCanvas.addEventListener('pointerup', endDrag);
frameCanvas.addEventListener('pointercancel', endDrag);

affineButton.addEventListener('change', () => { stateChanged(); redrawIfLive(); });
perspectiveButton.addEventListener('change', () => { stateChanged(); redrawIfLive(); });
slider.addEventListener('input', sliderMoved);
slider.addEventListener('keydown', (event) => {
  if (event.key !== 'PageUp' && event.key !== 'PageDown') return;
  event.preventDefault();
  const step = event.key === 'PageUp' ? PAGE_SIZE : -PAGE_SIZE;
  slider.value = String(Math.max(minRepeat, Math.min(maxRepeat, Number(slider.value) + step)));
  sliderMoved();
});
fields.forEach((field) => {
  field.addEventListener('input', () => { stateChanged(); redrawIfLive(); });
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') redraw({ focusBadField: true });
  });
});
// The redraw button never takes the focus from a field, as in the window.
redrawButton.addEventListener('mousedown', (event) => event.preventDefault());
redrawButton.addEventListener('click', () => redraw({ focusBadField: true }));
sideBySide.addEventListener('change', () => {
  comparisonView.hidden = !sideBySide.checked;
  stateChanged();
  if (sideBySide.checked) redraw();
});
live.addEventListener('change', () => { stateChanged(); redrawIfLive(); });
for (const use of ['pointerdown', 'focus', 'contextmenu']) link.addEventListener(use, flushAddress);
// A pasted link, Back and Forward: the state the fragment names, whole.
window.addEventListener('hashchange', () => {
  applyState(fragmentState(location.hash.slice(1)));
  writeAddress();
  redraw();
});

// Start-up as the window's: view and texture first, then the first pass.
if (core._texmap_start() !== 0) {
  loadFailed(`The renderer could not start: ${NOT_ENOUGH_MEMORY}`);
} else {
  showPicture(byId('Image1'), core._texmap_texture(), 128, 128);
  applyState(fragmentState(location.hash.slice(1)));
  setTitle(settings.startTitle);
  redraw();
  writeAddress();
  // Ready: the controls work from now on.
  for (const control of document.querySelectorAll('input, button')) control.disabled = false;
  document.body.classList.add('ready');
  loadStatus.hidden = true;
  performance.mark('texmap-first-frame');
}

// For the tests: whether the address holds the last change yet.
window.texmapAddressSettled = () => addressTimer === 0;

// For measuring the pass in the page: `count` passes over the corners of the
// last pass, in milliseconds each.
window.texmapTimePasses = (count) => {
  const start = performance.now();
  const done = core._texmap_time_passes(currentMode(), Number(slider.value), count);
  return done > 0 ? (performance.now() - start) / done : NaN;
};
