// The page's half of texmap: the window's controls and rules around the
// WebAssembly renderer (texmap-core.mjs, built from web/texmap_web.cpp),
// and what the page adds: its load failures explained, live redrawing once
// per animation frame, the address and link that hold the whole state, the
// corner handles, the picture's scale, text alternatives, the comparison
// view, starting points, textures, downloads and motion.

// From here on this file reports its own failures (index.html reports
// those before it runs).
window.texmapStarted = true;

// texmap_draw's result bits (texmap_web.cpp).
const REACHED_FILL = 1;
const PRESENTED = 2;

// The slider's Page Up and Page Down step, as in the window.
const PAGE_SIZE = 2;

const byId = (id) => document.getElementById(id);
const fields = Array.from({ length: 12 }, (_, i) => byId(`Edit${i + 1}`));
const affineButton = byId('RadioButton1');
const perspectiveButton = byId('RadioButton2');
const subdividedButton = byId('modeSubdivided');
const spanChoice = byId('span');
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
const view = byId('view');
const sizeFit = byId('sizeFit');
const sizeOne = byId('sizeOne');
const textureChoice = byId('texture');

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

// The programs' own titles, report texts, defaults and ranges come from the
// module (the page holds no copy); the text numbers are texmap_text's
// (texmap_web.cpp).
const moduleText = (which) => {
  const start = core._texmap_text(which);
  return decoder.decode(core.HEAPU8.subarray(start, start + core._texmap_text_length()));
};
const NOT_ENOUGH_MEMORY = moduleText(15);

// The page's defaults, all in this one place: a link that does not name a
// value gets its default from here, and so does the reset. The window's
// titles, defaults and repeat range are the module's; the page's own
// options are written with their defaults in index.html.
function pageSettings() {
  return {
    startTitle: moduleText(0),
    modeTitles: [moduleText(1), moduleText(2)],
    mode: core._texmap_default_mode(),
    repeat: core._texmap_default_repeat(),
    texts: fields.map((_, i) => moduleText(3 + i)),
    live: live.defaultChecked,
    sideBySide: sideBySide.defaultChecked,
    fit: sizeFit.defaultChecked,
    texture: 'builtin',
    minRepeat: core._texmap_min_repeat(),
    maxRepeat: core._texmap_max_repeat(),
    span: core._texmap_default_span(),
    minSpan: core._texmap_min_span(),
    maxSpan: core._texmap_max_span(),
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
// The span lengths to choose from: the powers of two in the module's range.
const SPANS = [];
for (let span = settings.minSpan; span <= settings.maxSpan; span *= 2) SPANS.push(span);
for (const span of SPANS) spanChoice.append(new Option(String(span), String(span)));
frameCanvas.width = core._texmap_frame_width();
frameCanvas.height = core._texmap_frame_height();
comparisonCanvas.width = 3 * frameCanvas.width;
comparisonCanvas.height = frameCanvas.height;

// Whether the picture on show came from a pass, so its corners can be dragged.
let picturePresented = false;

// The module's mode numbers: 0 affine, 1 perspective, 2 subdivided.
const MODE_NAMES = ['affine', 'perspective', 'subdivided'];
function currentMode() {
  // Of the window's two, only the first button is consulted, as in the window.
  if (subdividedButton.checked) return 2;
  return affineButton.checked ? 0 : 1;
}

// The span length the module's passes take, from the span control.
function currentSpan() {
  return core._texmap_set_span(Number(spanChoice.value));
}

// "every 16 pixels", "every pixel": the span length as the subdivided title says it.
function everySpan() {
  return spanChoice.value === '1' ? 'every pixel' : `every ${spanChoice.value} pixels`;
}

// The title a pass in `mode` sets: the subdivided one names the span length.
function modeTitle(mode) {
  return mode === 2 ? moduleText(16) : settings.modeTitles[mode];
}

// The span control takes the focus (and the Tab stop) only while the
// subdivided mode is chosen, so the window's Tab order stays as it is.
function updateSpanControl() {
  if (document.body.classList.contains('ready')) spanChoice.disabled = !subdividedButton.checked;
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
let passesRun = 0;
function redraw({ focusBadField = false } = {}) {
  redrawWanted = false;
  ++passesRun;
  if (!writeTexts()) {
    messageBox.textContent = NOT_ENOUGH_MEMORY;
    return;
  }
  const mode = currentMode();
  const repeat = Number(slider.value);
  currentSpan();
  const result = core._texmap_draw(mode, repeat);
  if (result & REACHED_FILL) setTitle(modeTitle(mode));
  const bad = result & PRESENTED ? -1 : core._texmap_bad_field();
  if (result & PRESENTED) {
    showPicture(frameCanvas, core._texmap_picture(), core._texmap_frame_width(), core._texmap_frame_height());
    picturePresented = true;
    messageBox.textContent = '';
    frameCanvas.setAttribute('aria-label', describePicture(mode, repeat));
  } else {
    messageBox.textContent = moduleMessage();
    if (focusBadField && bad >= 0) {
      fields[bad].focus();
      fields[bad].select();
    }
  }
  // A field that is not an integer is marked so, with the report as its
  // description.
  fields.forEach((field, i) => {
    if (i === bad) {
      field.setAttribute('aria-invalid', 'true');
      field.setAttribute('aria-describedby', 'message');
    } else {
      field.removeAttribute('aria-invalid');
      field.removeAttribute('aria-describedby');
    }
  });
  frameCurrent = (result & PRESENTED) !== 0;
  if (sideBySide.checked) drawComparison(mode, repeat);
  else comparisonCurrent = false;
  updateDownloads();
  placeHandles();
  updateProbe();
}

// Whether the pictures on show are the current state's.
let frameCurrent = false;
let comparisonCurrent = false;
function updateDownloads() {
  if (!document.body.classList.contains('ready')) return;
  byId('downloadFrame').disabled = !frameCurrent;
  byId('downloadComparison').disabled = !comparisonCurrent;
}

// What texmap-render --compare draws for the same corners, repeat and mode;
// in the subdivided mode the three mappers instead, affine | subdivided |
// perspective (texmap_compare; the caption and text alternative say which).
// A pass that fails leaves the comparison before it greyed out under its
// report, as prominent as the main one: the mode that failed, or, when the
// texts did not convert, the main report.
function comparisonPanels(mode) {
  if (mode !== 2) return ['affine', 'perspective', 'their error map'];
  return ['affine', `subdivided ${everySpan()}`, 'perspective'];
}
function drawComparison(mode, repeat) {
  const drawn = core._texmap_compare(mode, repeat);
  if (drawn) {
    showPicture(comparisonCanvas, core._texmap_comparison(), 3 * core._texmap_frame_width(), core._texmap_frame_height());
    const panels = comparisonPanels(mode);
    byId('comparisonCaption').textContent = panels.join(' | ');
    comparisonCanvas.setAttribute('aria-label',
      `Side by side: ${panels[0]}, ${panels[1]} and ${panels[2]}; ${describeCorners()}.`);
    showLegend(mode);
  }
  comparisonMessage.textContent = drawn ? '' : moduleMessage() || messageBox.textContent;
  comparisonView.classList.toggle('stale', !drawn);
  comparisonCurrent = drawn !== 0;
}

// The pictures' text alternatives, written after each pass that draws: the
// mode, the repeat and the corners of the picture on show.
function describeCorners() {
  const corners = [0, 1, 2, 3].map((corner) =>
    `corner ${corner + 1} at (${cornerValue(corner, 0)}, ${cornerValue(corner, 1)}, ${cornerValue(corner, 2)})`);
  return corners.join(', ');
}
function describePicture(mode, repeat) {
  const mapping = mode === 2 ? `subdivided (${everySpan()})` : MODE_NAMES[mode];
  return `The polygon in ${mapping} mapping, the texture repeated ${repeat} ` +
    `${repeat === 1 ? 'time' : 'times'} along each side; ${describeCorners()}.`;
}

function redrawIfLive() {
  if (live.checked) scheduleRedraw();
}

// The state of the page, which the address and the link hold whole: mode,
// repeat, the twelve texts exactly as typed and the options.
function currentState() {
  return {
    mode: currentMode(),
    span: Number(spanChoice.value),
    repeat: Number(slider.value),
    texts: fields.map((field) => field.value),
    live: live.checked,
    sideBySide: sideBySide.checked,
    fit: sizeFit.checked,
    texture: textureChoice.value,
    probe: probe ? { ...probe } : null,
  };
}

const onOff = (value) => (value ? 'on' : 'off');

function stateFragment(state) {
  const fragment = new URLSearchParams();
  fragment.set('mode', MODE_NAMES[state.mode]);
  fragment.set('repeat', String(state.repeat));
  fields.forEach((field, i) => fragment.set(field.id, state.texts[i]));
  fragment.set('side', onOff(state.sideBySide));
  fragment.set('live', onOff(state.live));
  fragment.set('size', state.fit ? 'fit' : '1:1');
  fragment.set('texture', state.texture);
  fragment.set('span', String(state.span));
  if (state.probe) fragment.set('probe', `${state.probe.x},${state.probe.y}`);
  return fragment.toString();
}

// A fragment's state: what it does not name, or names with a value that is
// not one of the control's, takes its default, so a link always shows one
// whole state and never mixes in what the page showed before.
function fragmentState(text) {
  const fragment = new URLSearchParams(text);
  const state = {
    mode: settings.mode, span: settings.span, repeat: settings.repeat, texts: [...settings.texts],
    live: settings.live, sideBySide: settings.sideBySide, fit: settings.fit, texture: settings.texture,
    probe: null,
  };
  const probed = /^([0-9]{1,4}),([0-9]{1,4})$/.exec(fragment.get('probe') ?? '');
  if (probed && Number(probed[1]) < frameCanvas.width && Number(probed[2]) < frameCanvas.height) {
    state.probe = { x: Number(probed[1]), y: Number(probed[2]) };
  }
  const mode = fragment.get('mode');
  if (mode === 'affine') state.mode = 0;
  if (mode === 'perspective') state.mode = 1;
  if (mode === 'subdivided') state.mode = 2;
  const span = fragment.get('span');
  if (span !== null && /^[0-9]+$/.test(span) && SPANS.includes(Number(span))) state.span = Number(span);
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
  const texture = fragment.get('texture');
  if (TEXTURES.includes(texture)) state.texture = texture;
  const size = fragment.get('size');
  if (size === 'fit') state.fit = true;
  if (size === '1:1') state.fit = false;
  return state;
}

function applyState(state) {
  [affineButton, perspectiveButton, subdividedButton][state.mode].checked = true;
  spanChoice.value = String(state.span);
  updateSpanControl();
  slider.value = String(state.repeat);
  repeatLabel.textContent = slider.value;
  fields.forEach((field, i) => { field.value = state.texts[i]; });
  live.checked = state.live;
  sideBySide.checked = state.sideBySide;
  comparisonView.hidden = !state.sideBySide;
  (state.fit ? sizeFit : sizeOne).checked = true;
  useTexture(state.texture);
  probe = state.probe;
  layoutView();
}

// The texture, by its name in the link; the texture view shows it.
const TEXTURES = ['builtin', 'checkerboard', 'grid'];
function useTexture(name) {
  if (name !== 'own') {
    byId('texture').querySelector('option[value="own"]').disabled = true;
    byId('textureNote').textContent = '';
  }
  textureChoice.value = name;
  core._texmap_use_texture(TEXTURES.indexOf(name));
  showPicture(byId('Image1'), core._texmap_texture(), 128, 128);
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
  const state = currentState();
  const textLength = state.texts.reduce((sum, text) => sum + text.length, 0);
  const fragment = textLength > MAX_LINK_LENGTH ? null : stateFragment(state);
  if (fragment === null || fragment.length > MAX_LINK_LENGTH) {
    // The address then names no picture rather than a wrong one.
    history.replaceState(null, '', location.pathname + location.search);
    lastAddressWrite = performance.now();
    link.removeAttribute('href');
    linkNote.textContent = `The texts are too long for a link (${textLength} characters; a link holds at most ` +
      `${MAX_LINK_LENGTH}): the address leaves them out.`;
    return;
  }
  history.replaceState(null, '', `#${fragment}`);
  // From the end of the write, so that the next one is the full interval later.
  lastAddressWrite = performance.now();
  link.href = `#${fragment}`;
  linkNote.textContent = '';
}

// `picture`: whether the change is one the pictures show, so that those on
// show are no longer the state's until the next pass.
function stateChanged({ picture = true } = {}) {
  if (picture) {
    frameCurrent = false;
    comparisonCurrent = false;
    updateDownloads();
  }
  if (addressTimer) return;
  const wait = lastAddressWrite + ADDRESS_INTERVAL - performance.now();
  if (wait <= 0) writeAddress();
  // A timer may fire up to a millisecond before its time (Chromium rounds
  // it): one more keeps the writes a whole interval apart.
  else addressTimer = setTimeout(writeAddress, Math.ceil(wait) + 1);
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

// Redrawing follows the screen, not the events: however fast a pointer or
// the keys report, at most one pass runs per animation frame, on the
// latest state. Enter, the redraw button, a link and the keyboard handles
// still draw at once.
let frameRequested = false;
let redrawWanted = false;
function onAnimationFrame() {
  frameRequested = false;
  applyDragPosition();
  if (redrawWanted) redraw();
}
function scheduleRedraw() {
  redrawWanted = true;
  if (!frameRequested) {
    frameRequested = true;
    requestAnimationFrame(onAnimationFrame);
  }
}

// The corners: a handle over each, labelled as its fields are; a corner
// outside the frame has its handle on the frame's edge with an arrow
// toward it. The handles sit in a margin of half a handle around the
// picture, so even one on the edge is whole and on the page.
const handles = [1, 2, 3, 4].map((n) => byId(`corner${n}`));
const ARROWS = { '-1,-1': '↖', '0,-1': '↑', '1,-1': '↗', '-1,0': '←', '1,0': '→', '-1,1': '↙', '0,1': '↓', '1,1': '↘' };
// Corner n's presented value: 0 X, 1 Y, 2 Z, 3 its column, 4 its row.
const cornerValue = (corner, what) => core._texmap_corner(corner, what);
// CSS pixels per frame pixel, as the picture is shown.
const frameScale = () => frameCanvas.getBoundingClientRect().width / frameCanvas.width;

function placeHandles() {
  const scale = frameScale();
  handles.forEach((handle, corner) => {
    handle.hidden = !picturePresented;
    if (!picturePresented) return;
    const column = cornerValue(corner, 3);
    const row = cornerValue(corner, 4);
    const outX = column < 0 ? -1 : column >= frameCanvas.width ? 1 : 0;
    const outY = row < 0 ? -1 : row >= frameCanvas.height ? 1 : 0;
    const x = Math.min(Math.max(column + 0.5, 0), frameCanvas.width) * scale;
    const y = Math.min(Math.max(row + 0.5, 0), frameCanvas.height) * scale;
    handle.style.left = `${frameCanvas.offsetLeft + x}px`;
    handle.style.top = `${frameCanvas.offsetTop + y}px`;
    const outside = outX !== 0 || outY !== 0;
    handle.textContent = `${corner + 1}${outside ? ARROWS[`${outX},${outY}`] : ''}`;
    handle.classList.toggle('outside', outside);
    handle.setAttribute('aria-label', `Corner ${corner + 1}${outside ? ', outside the picture' : ''}`);
  });
}

// Dragging a corner: the pointer's frame pixel, and the X and Y that bring
// the corner, at its own depth, as far from where it was grabbed as the
// pointer has moved (so a handle on the edge moves a corner outside the
// frame without a jump).
function framePixel(event) {
  const box = frameCanvas.getBoundingClientRect();
  return {
    column: Math.floor(((event.clientX - box.left) * frameCanvas.width) / box.width),
    row: Math.floor(((event.clientY - box.top) * frameCanvas.height) / box.height),
  };
}

// A press on the picture itself grabs a corner within 16 CSS pixels (24 by
// touch), whatever the scale.
function cornerNear(event) {
  if (!picturePresented) return -1;
  const { column, row } = framePixel(event);
  const radius = (event.pointerType === 'touch' ? 24 : 16) / frameScale();
  let nearest = -1;
  let nearestDistance = radius * radius;
  for (let corner = 0; corner < 4; ++corner) {
    const dx = cornerValue(corner, 3) - column;
    const dy = cornerValue(corner, 4) - row;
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
const clampInt32 = (value) => Math.max(-(2 ** 31), Math.min(2 ** 31 - 1, value));

let drag = null;  // { corner, column, row, press, pending }

function startDrag(corner, event, element) {
  drag = { corner, column: cornerValue(corner, 3), row: cornerValue(corner, 4), press: framePixel(event), pending: null };
  element.setPointerCapture(event.pointerId);
  frameCanvas.classList.add('dragging');
  event.preventDefault();
}

function applyDragPosition() {
  if (!drag?.pending) return;
  const { column, row } = drag.pending;
  drag.pending = null;
  const corner = drag.corner;
  fields[3 * corner].value = String(core._texmap_unproject_x(corner, clampPixel(drag.column + column - drag.press.column)));
  fields[3 * corner + 1].value = String(core._texmap_unproject_y(corner, clampPixel(drag.row + row - drag.press.row)));
  stateChanged();
  redrawWanted = true;
}

function dragMoved(event) {
  if (!drag) {
    if (event.currentTarget === frameCanvas) frameCanvas.classList.toggle('over-corner', cornerNear(event) >= 0);
    return;
  }
  drag.pending = framePixel(event);
  scheduleRedraw();
}

// The end of a drag shows its last position at once, in the fields, the
// picture and the address.
function endDrag() {
  if (!drag) return;
  applyDragPosition();
  if (redrawWanted) redraw();
  drag = null;
  flushAddress();
  frameCanvas.classList.remove('dragging');
}

frameCanvas.addEventListener('pointerdown', (event) => {
  if (event.button !== 0) return;
  const corner = cornerNear(event);
  if (corner >= 0) startDrag(corner, event, frameCanvas);
  else {
    const { column, row } = framePixel(event);
    setProbe(column, row);
  }
});
handles.forEach((handle, corner) => {
  handle.addEventListener('pointerdown', (event) => {
    if (event.button === 0) startDrag(corner, event, handle);
  });
  handle.addEventListener('keydown', (event) => handleKey(corner, event));
});
for (const element of [frameCanvas, ...handles]) {
  element.addEventListener('pointermove', dragMoved);
  element.addEventListener('pointerup', endDrag);
  element.addEventListener('pointercancel', endDrag);
}

// The keyboard on a handle: an arrow moves the corner one pixel on the
// screen at its own depth (with Shift ten), Page Up and Page Down change
// its depth by one (ten); the fields follow and the picture is drawn at once.
function handleKey(corner, event) {
  if (!picturePresented) return;
  const step = event.shiftKey ? 10 : 1;
  const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
  const x = cornerValue(corner, 0);
  const y = cornerValue(corner, 1);
  const z = cornerValue(corner, 2);
  if (moves[event.key]) {
    const [dc, dr] = moves[event.key];
    let newX = core._texmap_unproject_x(corner, clampPixel(cornerValue(corner, 3) + dc));
    let newY = core._texmap_unproject_y(corner, clampPixel(cornerValue(corner, 4) + dr));
    // Where one unit is more than a pixel the nearest value may be the one
    // it has: the key then moves the corner by one unit, the same way.
    const facing = z < 0 ? -1 : 1;
    if (dc !== 0 && newX === x) newX = clampInt32(x + Math.sign(dc) * facing);
    if (dr !== 0 && newY === y) newY = clampInt32(y - Math.sign(dr) * facing);
    fields[3 * corner].value = String(newX);
    fields[3 * corner + 1].value = String(newY);
  } else if (event.key === 'PageUp' || event.key === 'PageDown') {
    fields[3 * corner + 2].value = String(clampInt32(z + (event.key === 'PageUp' ? step : -step)));
  } else {
    return;
  }
  event.preventDefault();
  stateChanged();
  redraw();
}

// The picture's size on the screen. "fit": the largest whole scale, 1× to
// 4×, at which it fits the room beside (or, on a narrow screen, above) the
// controls and the window's height, and below 1× only on a screen too
// narrow for the frame; "1:1": a CSS pixel a frame pixel, scrolled within
// its own box where the screen is narrower. Either way the canvas holds
// exactly the frame's pixels, drawn square and sharp.
const NARROW = matchMedia('(max-width: 719px)');
function fitScale(room, height, size) {
  if (room < size.width) return room / size.width;
  return Math.max(1, Math.min(4, Math.floor(room / size.width), Math.floor(height / size.height)));
}
function layoutView() {
  const pageStyle = getComputedStyle(document.body);
  const pageWidth = document.documentElement.clientWidth
    - parseFloat(pageStyle.marginLeft) - parseFloat(pageStyle.marginRight);
  const viewStyle = getComputedStyle(view);
  const padding = parseFloat(viewStyle.paddingLeft) + parseFloat(viewStyle.paddingRight);
  const beside = NARROW.matches ? 0
    : byId('side').getBoundingClientRect().width + parseFloat(getComputedStyle(view.parentElement).columnGap);
  // Above the picture: the heading and the mode strip; below it, a line.
  const height = window.innerHeight - (NARROW.matches ? padding : frameCanvas.offsetTop + view.offsetTop + 48);
  const scale = sizeOne.checked ? 1 : fitScale(pageWidth - beside - padding, height, frameCanvas);
  frameCanvas.style.width = `${frameCanvas.width * scale}px`;
  const comparisonScale = sizeOne.checked ? 1
    : Math.min(fitScale(pageWidth, Infinity, comparisonCanvas), Math.max(1, Math.floor(scale)));
  comparisonCanvas.style.width = `${comparisonCanvas.width * comparisonScale}px`;
  placeHandles();
}
window.addEventListener('resize', () => { layoutView(); placeProbeMarker(); });
// A picture of the user's own, from the file picker or dropped on the
// texture view: its top-left 128 × 128 pixels, as texmap-render --texture
// takes a file's, refused with texmap-render's words when it is smaller or
// cannot be read. It cannot be part of a link, which says so.
const textureNote = byId('textureNote');
const ownOption = textureChoice.querySelector('option[value="own"]');
async function useOwnPicture(file) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(file, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch {
    textureNote.textContent = `Cannot read the texture picture '${file.name}': no picture format this browser reads.`;
    return;
  }
  if (bitmap.width < 128 || bitmap.height < 128) {
    textureNote.textContent = `The texture picture '${file.name}' is ${bitmap.width}x${bitmap.height} pixels; ` +
      'it must be at least 128x128.';
    bitmap.close();
    return;
  }
  const canvas = new OffscreenCanvas(128, 128);
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  core.HEAPU8.set(context.getImageData(0, 0, 128, 128).data, core._texmap_own_texture());
  core._texmap_use_own_texture();
  showPicture(byId('Image1'), core._texmap_texture(), 128, 128);
  ownOption.disabled = false;
  textureChoice.value = 'own';
  textureNote.textContent = `Your own picture '${file.name}': not part of the link.`;
  stateChanged();
  redrawIfLive();
}
byId('textureFile').addEventListener('change', (event) => {
  if (event.target.files[0]) useOwnPicture(event.target.files[0]);
});
const textureView = byId('Image1');
textureView.addEventListener('dragover', (event) => event.preventDefault());
textureView.addEventListener('drop', (event) => {
  event.preventDefault();
  if (event.dataTransfer.files[0]) useOwnPicture(event.dataTransfer.files[0]);
});
textureChoice.addEventListener('change', () => {
  if (textureChoice.value === 'own') return;
  ownOption.disabled = true;
  textureNote.textContent = '';
  useTexture(textureChoice.value);
  stateChanged();
  redrawIfLive();
});
for (const choice of [sizeFit, sizeOne]) choice.addEventListener('change', () => { layoutView(); stateChanged({ picture: false }); });

// A mode chosen from the keyboard draws even with live redrawing off: the
// redraw button takes no focus, so the keyboard could not draw it otherwise.
// Enter on a mode button or the slider draws too, as in a field.
let modeKey = false;
for (const button of [affineButton, perspectiveButton, subdividedButton]) {
  button.addEventListener('keydown', (event) => {
    modeKey = event.key.startsWith('Arrow') || event.key === ' ';
    if (event.key === 'Enter') redraw({ focusBadField: true });
  });
  button.addEventListener('change', () => {
    updateSpanControl();
    stateChanged();
    if (modeKey) scheduleRedraw();
    else redrawIfLive();
    modeKey = false;
  });
  button.addEventListener('pointerdown', () => { modeKey = false; });
}
// A span length drawn as the slider's repeat is: live, or on Enter.
spanChoice.addEventListener('change', () => { stateChanged(); redrawIfLive(); });
spanChoice.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') redraw({ focusBadField: true });
});
slider.addEventListener('input', sliderMoved);
slider.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') redraw({ focusBadField: true });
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

// Starting points a lesson can begin from, each a link to its whole state
// (side by side on, so that what differs shows), and the reset to the
// window's defaults.
const PRESETS = [
  // One depth everywhere: 1/z is the same at every corner, so affine and
  // perspective agree but for a few pixels of rounding.
  { name: 'equal depths', texts: ['-80', '80', '10', '80', '80', '10', '80', '-80', '10', '-80', '-80', '10'] },
  // A wall receding from 5 to 40: affine bends its straight lines.
  { name: 'a corridor', texts: ['-40', '60', '5', '-40', '60', '40', '-40', '-60', '40', '-40', '-60', '5'] },
  // Near corners at depth 2, far ones at 200.
  { name: 'an extreme depth ratio', texts: ['-25', '25', '2', '800', '800', '200', '800', '-800', '200', '-25', '-25', '2'] },
  // A square tilted away: a flat trapezoid on the screen, which affine
  // still bends along its diagonal.
  { name: 'a flat trapezoid', texts: ['-80', '80', '10', '80', '80', '10', '80', '-80', '20', '-80', '-80', '20'] },
];
PRESETS.forEach((preset, i) => {
  const state = { ...fragmentState(''), texts: preset.texts, sideBySide: true };
  const anchor = document.createElement('a');
  anchor.id = `preset${i + 1}`;
  anchor.href = `#${stateFragment(state)}`;
  anchor.textContent = preset.name;
  byId('presetLinks').append(anchor, ' ');
});
byId('reset').addEventListener('click', () => {
  applyState(fragmentState(''));
  writeAddress();
  redraw();
});

// Motion: the quad swings steadily about its vertical axis through its
// middle, its corners rounded to integers every frame and shown in the
// fields, so that affine's swimming is seen moving. With this view a unit of
// X at depth 10 is one pixel, so a quad that fills the frame cannot turn far
// before a corner passes behind the eye: the swing is the widest, up to
// 45 degrees each way, that keeps every corner at depth 1 or more. Any edit
// stops it where it is.
const MOTION_PERIOD = 4000;  // ms for one swing there and back
const MAX_SWING = Math.PI / 4;
const playButton = byId('play');
const motionNote = byId('motionNote');
let motion = null;

function turned(motionState, angle) {
  const { corners, middleX, middleZ } = motionState;
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  return corners.map(([x, y, z]) => {
    const dx = x - middleX;
    const dz = z - middleZ;
    return [Math.round(middleX + dx * cos + dz * sin), y, Math.round(middleZ - dx * sin + dz * cos)];
  });
}

function widestSwing(motionState) {
  const step = Math.PI / 360;
  let swing = 0;
  for (let angle = step; angle <= MAX_SWING + 1e-9; angle += step) {
    const ok = [angle, -angle].every((a) => turned(motionState, a).every(([, , z]) => z >= 1));
    if (!ok) break;
    swing = angle;
  }
  return swing;
}

function motionFrame(now) {
  if (!motion) return;
  const angle = motion.swing * Math.sin((2 * Math.PI * (now - motion.start)) / MOTION_PERIOD);
  turned(motion, angle).forEach((corner, i) => {
    corner.forEach((value, j) => { fields[3 * i + j].value = String(value); });
  });
  stateChanged();
  redraw();
  requestAnimationFrame(motionFrame);
}

function startMotion() {
  if (!picturePresented) return;
  const corners = [0, 1, 2, 3].map((corner) => [0, 1, 2].map((what) => cornerValue(corner, what)));
  const state = {
    corners,
    middleX: corners.reduce((sum, c) => sum + c[0], 0) / 4,
    middleZ: corners.reduce((sum, c) => sum + c[2], 0) / 4,
  };
  state.swing = widestSwing(state);
  if (state.swing === 0) {
    motionNote.textContent = 'These corners cannot turn: one would pass behind the eye at once.';
    return;
  }
  motionNote.textContent = `Swinging ${Math.round((state.swing * 180) / Math.PI)}° each way.`;
  motion = { ...state, start: performance.now() };
  playButton.textContent = 'Stop';
  playButton.setAttribute('aria-pressed', 'true');
  requestAnimationFrame(motionFrame);
}

function stopMotion() {
  if (!motion) return;
  motion = null;
  playButton.textContent = 'Turn';
  playButton.setAttribute('aria-pressed', 'false');
  motionNote.textContent = '';
  flushAddress();
}
playButton.addEventListener('click', () => (motion ? stopMotion() : startMotion()));
// Any edit stops the motion (capturing, before the edit's own handlers).
for (const type of ['input', 'keydown', 'pointerdown']) {
  document.addEventListener(type, (event) => {
    if (!motion || event.target === playButton || event.target === document.body) return;
    if (event.type === 'keydown' && ['Tab', 'Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) return;
    stopMotion();
  }, true);
}
window.addEventListener('hashchange', stopMotion, true);

// Downloads: the frame and the side-by-side picture as PNG files, the
// pixels texmap-render --output and --compare write for the same inputs.
// Only a picture of the current state can be downloaded: after a failed
// pass the one on show is an older state's, and the buttons are disabled.
const downloadFrame = byId('downloadFrame');
const downloadComparison = byId('downloadComparison');
function download(canvas, name) {
  const anchor = document.createElement('a');
  anchor.href = canvas.toDataURL('image/png');
  anchor.download = name;
  anchor.click();
}
downloadFrame.addEventListener('click', () => download(frameCanvas, 'texmap-frame.png'));
downloadComparison.addEventListener('click', () => download(comparisonCanvas, 'texmap-compare.png'));

// The learner's instruments: the probe (texmap-render --probe's JSON for
// the same inputs, in #probe's data-probe, shown readably and marked on
// the picture) and the error map's legend (its figures, the ramp with its
// numbers, the distance under the pointer).
const probePanel = byId('probe');
const probeBody = byId('probeBody');
const probeMarker = byId('probeMarker');
let probe = null;  // { x, y } of the frame, or null

function setProbe(x, y) {
  probe = { x: Math.max(0, Math.min(frameCanvas.width - 1, x)), y: Math.max(0, Math.min(frameCanvas.height - 1, y)) };
  stateChanged({ picture: false });
  updateProbe();
}

function moduleString(pointer, length) {
  return decoder.decode(core.HEAPU8.subarray(pointer, pointer + length));
}

function updateProbe() {
  placeProbeMarker();
  if (!probe) {
    probePanel.removeAttribute('data-probe');
    return;
  }
  if (!core._texmap_probe(Number(slider.value), probe.x, probe.y)) {
    probePanel.removeAttribute('data-probe');
    probeBody.replaceChildren(paragraph(`Pixel (${probe.x}, ${probe.y}): no values, since the corners' texts do not convert.`));
    return;
  }
  const json = moduleString(core._texmap_probe_text(), core._texmap_probe_length());
  probePanel.dataset.probe = json;
  showProbe(JSON.parse(json));
}

function placeProbeMarker() {
  probeMarker.hidden = !probe;
  if (!probe) return;
  const scale = frameScale();
  probeMarker.style.left = `${frameCanvas.offsetLeft + (probe.x + 0.5) * scale}px`;
  probeMarker.style.top = `${frameCanvas.offsetTop + (probe.y + 0.5) * scale}px`;
}

function paragraph(text) {
  const p = document.createElement('p');
  p.textContent = text;
  return p;
}

// The probe readably: the row's two ends, each mode's running values, the
// division with its numbers, the texel each picks, and the distance.
function showProbe(p) {
  const parts = [paragraph(`Pixel (${p.x}, ${p.y}).`)];
  const r = p.row;
  parts.push(paragraph(r
    ? `Row ${p.y} runs from column ${r.xLeft} to column ${r.xRight}. Left end: u/z = ${r.leftUZ}, v/z = ${r.leftVZ}, ` +
      `1/z = ${r.leftIZ}; right end: u/z = ${r.rightUZ}, v/z = ${r.rightVZ}, 1/z = ${r.rightIZ}.`
    : `Row ${p.y} holds no two edge crossings: nothing is drawn in it.`));
  const table = document.createElement('table');
  const line = (name, cells) => {
    const tr = table.insertRow();
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = name;
    tr.append(th);
    for (const cell of cells) tr.insertCell().append(cell);
  };
  const texel = (m) => {
    const span = document.createElement('span');
    const swatch = document.createElement('span');
    swatch.className = 'colour';
    swatch.style.background = m.colour;
    span.append(`ku = ${m.ku}, kv = ${m.kv} → texel (${m.tu}, ${m.tv}) `, swatch, ` ${m.colour}`);
    return span;
  };
  const describe = (name, m, values) => {
    if (m === null) line(name, ['draws no pixel here']);
    else if (m.error) line(name, [`its pass fails: ${m.error}`]);
    else line(name, [values(m), texel(m)]);
  };
  describe('Affine', p.affine, (m) => `u = ${m.u}, v = ${m.v} (stepped linearly along the row); ku = trunc(127 × u)`);
  describe('Perspective', p.perspective, (m) =>
    `u/z = ${m.uz}, v/z = ${m.vz}, 1/z = ${m.iz}; u = (u/z)/(1/z) = ${m.uz} / ${m.iz} ≈ ${m.uz / m.iz}, ` +
    `v = ${m.vz} / ${m.iz} ≈ ${m.vz / m.iz}; ku = trunc(127 × u), the quotient kept at 64 bits`);
  parts.push(table);
  if (p.distance === null) {
    parts.push(paragraph('Texel distance: none, since not both modes draw this pixel.'));
  } else {
    parts.push(paragraph(`Texel distance d = max(|${p.affine.ku} − ${p.perspective.ku}|, |${p.affine.kv} − ` +
      `${p.perspective.kv}|) = ${p.distance} ${p.distance === 1 ? 'texel' : 'texels'}.`));
  }
  probeBody.replaceChildren(...parts);
}

// The keyboard: with the picture focused, the arrows move the probe (a
// first press puts it in the middle of the frame).
frameCanvas.addEventListener('keydown', (event) => {
  const step = event.shiftKey ? 10 : 1;
  const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
  const move = moves[event.key];
  if (!move) return;
  event.preventDefault();
  if (!probe) setProbe(Math.floor(frameCanvas.width / 2), Math.floor(frameCanvas.height / 2));
  else setProbe(probe.x + move[0], probe.y + move[1]);
});

// The comparison's panels: a press probes the same pixel; the pointer reads the distance off the map.
function comparisonPixel(event) {
  const box = comparisonCanvas.getBoundingClientRect();
  const column = Math.floor(((event.clientX - box.left) * comparisonCanvas.width) / box.width);
  return {
    x: Math.max(0, Math.min(comparisonCanvas.width - 1, column)) % frameCanvas.width,
    y: Math.max(0, Math.min(frameCanvas.height - 1, Math.floor(((event.clientY - box.top) * comparisonCanvas.height) / box.height))),
  };
}
comparisonCanvas.addEventListener('pointerdown', (event) => {
  if (event.button !== 0) return;
  const { x, y } = comparisonPixel(event);
  setProbe(x, y);
});
const legendPointer = byId('legendPointer');
function showDistanceAt(x, y) {
  const d = core._texmap_error_map_distance(x, y);
  legendPointer.textContent = d < 0 ? `Under the pointer (${x}, ${y}): not drawn by both modes.`
    : `Under the pointer (${x}, ${y}): d = ${d} ${d === 1 ? 'texel' : 'texels'}.`;
}
comparisonCanvas.addEventListener('pointermove', (event) => {
  const { x, y } = comparisonPixel(event);
  showDistanceAt(x, y);
});
comparisonCanvas.addEventListener('pointerleave', () => { legendPointer.textContent = ''; });

// The ramp from the module's table; the figures of the map on show.
{
  const levels = core._texmap_ramp_levels();
  const ramp = byId('legendRamp');
  ramp.width = levels;
  showPicture(ramp, core._texmap_ramp(), levels, 1);
}
// In the subdivided mode the figures are the subdivided frame's against
// perspective (the side by side then shows the three frames, not a map).
function showLegend(mode) {
  const summary = JSON.parse(moduleString(core._texmap_error_map_summary(), core._texmap_error_map_summary_length()));
  byId('legendLow').textContent = '1';
  byId('legendHigh').textContent = String(Math.max(1, summary.maximum));
  const which = mode === 2 ? `Subdivided ${everySpan()} against perspective: m` : 'M';
  byId('legendFigures').textContent = `${which}aximum ${summary.maximum} ${summary.maximum === 1 ? 'texel' : 'texels'}, ` +
    `mean ${summary.mean}; ${summary.differingPercent}% of the ${summary.compared} pixels both modes draw differ ` +
    `(${summary.differing}).`;
  const legend = byId('errorLegend');
  legend.dataset.maximum = String(summary.maximum);
  legend.dataset.mean = summary.mean;
  legend.dataset.differingPercent = summary.differingPercent;
}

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
  for (const control of document.querySelectorAll('input, button, select')) control.disabled = false;
  document.body.classList.add('ready');
  updateSpanControl();
  updateDownloads();
  loadStatus.hidden = true;
  performance.mark('texmap-first-frame');
}

// For the tests: whether the address holds the last change yet.
window.texmapAddressSettled = () => addressTimer === 0;

// For measuring redraws while dragging: how many have run.
window.texmapRedrawCount = () => passesRun;
window.texmapMotionSwing = () => (motion ? motion.swing : 0);

// For measuring the pass in the page: `count` passes over the corners of the
// last pass, in milliseconds each.
window.texmapTimePasses = (count) => {
  const start = performance.now();
  currentSpan();
  const done = core._texmap_time_passes(currentMode(), Number(slider.value), count);
  return done > 0 ? (performance.now() - start) / done : NaN;
};
