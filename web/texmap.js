// The page's half of texmap: the window's controls and rules around the
// WebAssembly renderer (texmap-core.mjs, built from web/texmap_web.cpp),
// with live redrawing, the comparison view, corner dragging and a link that
// holds the state.
import createTexmapCore from './texmap-core.mjs';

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

// A browser without WebAssembly (or its exceptions) gets a message where
// the reports go, and the page stays as it is.
let core;
try {
  core = await createTexmapCore();
} catch (error) {
  messageBox.textContent = `This browser cannot run the renderer: ${error.message}`;
  throw error;
}
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The programs' own titles, report texts, defaults and ranges, all from the
// module (the page holds no copy): the slider's range with a tick at every
// whole value, then the default mode, repeat and corners, and the view's
// size (the canvases' sizes in the HTML only lay the page out before this
// runs). The text numbers are texmap_text's (texmap_web.cpp).
const moduleText = (which) => {
  const start = core._texmap_text(which);
  return decoder.decode(core.HEAPU8.subarray(start, start + core._texmap_text_length()));
};
const START_TITLE = moduleText(0);
const MODE_TITLES = [moduleText(1), moduleText(2)];
const NOT_ENOUGH_MEMORY = moduleText(15);
const minRepeat = core._texmap_min_repeat();
const maxRepeat = core._texmap_max_repeat();
slider.min = String(minRepeat);
slider.max = String(maxRepeat);
for (let repeat = minRepeat; repeat <= maxRepeat; ++repeat) {
  byId('ticks').append(new Option('', String(repeat)));
}
(core._texmap_default_mode() === 0 ? affineButton : perspectiveButton).checked = true;
slider.value = String(core._texmap_default_repeat());
repeatLabel.textContent = slider.value;
fields.forEach((field, i) => { field.value = moduleText(3 + i); });
frameCanvas.width = core._texmap_frame_width();
frameCanvas.height = core._texmap_frame_height();
comparisonCanvas.width = 3 * frameCanvas.width;
comparisonCanvas.height = frameCanvas.height;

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
  if (result & REACHED_FILL) setTitle(MODE_TITLES[mode]);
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

// The link: mode, repeat and the twelve texts exactly as typed.
function stateFragment() {
  const state = new URLSearchParams();
  state.set('mode', currentMode() === 0 ? 'affine' : 'perspective');
  state.set('repeat', slider.value);
  fields.forEach((field) => state.set(field.id, field.value));
  return state.toString();
}

function updateLink() {
  const fragment = stateFragment();
  link.href = `#${fragment}`;
  try {
    history.replaceState(null, '', `#${fragment}`);
  } catch {
    // An address too long for this browser: the link still holds the state.
  }
}

// Takes over what a fragment names; anything missing or out of range
// keeps its value.
function restoreFragment(fragment) {
  const state = new URLSearchParams(fragment);
  const mode = state.get('mode');
  if (mode === 'affine') affineButton.checked = true;
  if (mode === 'perspective') perspectiveButton.checked = true;
  const repeat = state.get('repeat');
  if (repeat !== null && /^[0-9]+$/.test(repeat) && Number(repeat) >= minRepeat && Number(repeat) <= maxRepeat) {
    slider.value = repeat;
  }
  repeatLabel.textContent = slider.value;
  fields.forEach((field) => {
    const text = state.get(field.id);
    if (text !== null) field.value = text;
  });
}

function sliderMoved() {
  repeatLabel.textContent = slider.value;
  updateLink();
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
  updateLink();
  redraw();
});
const endDrag = () => {
  dragged = -1;
  frameCanvas.classList.remove('dragging');
};
frameCanvas.addEventListener('pointerup', endDrag);
frameCanvas.addEventListener('pointercancel', endDrag);

affineButton.addEventListener('change', () => { updateLink(); redrawIfLive(); });
perspectiveButton.addEventListener('change', () => { updateLink(); redrawIfLive(); });
slider.addEventListener('input', sliderMoved);
slider.addEventListener('keydown', (event) => {
  if (event.key !== 'PageUp' && event.key !== 'PageDown') return;
  event.preventDefault();
  const step = event.key === 'PageUp' ? PAGE_SIZE : -PAGE_SIZE;
  slider.value = String(Math.max(minRepeat, Math.min(maxRepeat, Number(slider.value) + step)));
  sliderMoved();
});
fields.forEach((field) => {
  field.addEventListener('input', () => { updateLink(); redrawIfLive(); });
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') redraw({ focusBadField: true });
  });
});
// The redraw button never takes the focus from a field, as in the window.
redrawButton.addEventListener('mousedown', (event) => event.preventDefault());
redrawButton.addEventListener('click', () => redraw({ focusBadField: true }));
sideBySide.addEventListener('change', () => {
  comparisonView.hidden = !sideBySide.checked;
  if (sideBySide.checked) redraw();
});
live.addEventListener('change', redrawIfLive);
window.addEventListener('hashchange', () => {
  restoreFragment(location.hash.slice(1));
  redraw();
});

// Start-up as the window's: view and texture first, then the first pass.
if (core._texmap_start() !== 0) {
  messageBox.textContent = NOT_ENOUGH_MEMORY;
} else {
  showPicture(byId('Image1'), core._texmap_texture(), 128, 128);
  restoreFragment(location.hash.slice(1));
  setTitle(START_TITLE);
  redraw();
  updateLink();
  performance.mark('texmap-first-frame');
}

// For measuring the pass in the page: `count` passes over the corners of the
// last pass, in milliseconds each.
window.texmapTimePasses = (count) => {
  const start = performance.now();
  const done = core._texmap_time_passes(currentMode(), Number(slider.value), count);
  return done > 0 ? (performance.now() - start) / done : NaN;
};
