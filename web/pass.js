// The window's render pass over the fields, redrawn at most once per
// animation frame, with the picture's text alternative; and whether the
// pictures on show are the current state's, which the downloads follow.
import { byId, core, moduleMessage, showPicture, NOT_ENOUGH_MEMORY } from './core.js';
import {
  fields, slider, frameCanvas, live, sideBySide, comparisonCanvas, currentMode, currentSpan, everySpan, modeTitle,
  setTitle, MODE_NAMES, describeCorners,
} from './controls.js';
import { drawComparison } from './comparison.js';
import { placeHandles, applyDragPosition } from './handles.js';
import { updateProbe } from './probe.js';
import { fieldTexts } from './fields.js';

// texmap_draw's result bits (texmap_web.cpp).
const REACHED_FILL = 1;
const PRESENTED = 2;

const messageBox = byId('message');
const encoder = new TextEncoder();

// Whether the picture on show came from a pass, so its corners can be dragged.
export let picturePresented = false;
// How many passes have run (for measuring redraws while dragging).
export let passesRun = 0;

// Hands the twelve texts to the module as UTF-8, as the window hands its
// fields to the conversion; false when the module has no room for them.
function writeTexts() {
  const encoded = fieldTexts().map((text) => encoder.encode(text));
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
export function redraw({ focusBadField = false } = {}) {
  redrawWanted = false;
  ++passesRun;
  if (!writeTexts()) {
    showReport(NOT_ENOUGH_MEMORY);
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
    showReport('');
    frameCanvas.setAttribute('aria-label', describePicture(mode, repeat));
  } else {
    showReport(moduleMessage());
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
  comparisonCurrent = sideBySide.checked && drawComparison(mode, repeat);
  updateDownloads();
  placeHandles();
  updateProbe();
}

// The report beside the redraw button. One longer than its room scrolls
// there, and then takes the keyboard's focus too, so that it can be read
// to its end without a pointer.
function showReport(text) {
  if (messageBox.textContent === text) return;
  messageBox.textContent = text;
  if (messageBox.scrollHeight > messageBox.clientHeight) messageBox.tabIndex = 0;
  else messageBox.removeAttribute('tabindex');
}

// The picture's text alternative, written after each pass that draws: the
// mode, the repeat and the corners of the picture on show.
function describePicture(mode, repeat) {
  const mapping = mode === 2 ? `subdivided (${everySpan()})` : MODE_NAMES[mode];
  return `The polygon in ${mapping} mapping, the texture repeated ${repeat} ` +
    `${repeat === 1 ? 'time' : 'times'} along each side; ${describeCorners()}.`;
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
  redrawIfWanted();
}
export function scheduleRedraw() {
  redrawWanted = true;
  if (!frameRequested) {
    frameRequested = true;
    requestAnimationFrame(onAnimationFrame);
  }
}
// A drag's position waits for the next frame (handles.js) and is drawn with
// it, or at the drag's end at once.
export function wantRedraw() { redrawWanted = true; }
export function redrawIfWanted() {
  if (redrawWanted) redraw();
}

export function redrawIfLive() {
  if (live.checked) scheduleRedraw();
}

// Whether the pictures on show are the current state's: only those can be
// downloaded, as after a failed pass the one on show is an older state's.
let frameCurrent = false;
let comparisonCurrent = false;
const downloadFrame = byId('downloadFrame');
const downloadComparison = byId('downloadComparison');
export function updateDownloads() {
  if (!document.body.classList.contains('ready')) return;
  downloadFrame.disabled = !frameCurrent;
  downloadComparison.disabled = !comparisonCurrent;
}

// A change that the pictures show: those on show are no longer the
// state's until the next pass.
export function picturesStale() {
  frameCurrent = false;
  comparisonCurrent = false;
  updateDownloads();
}

// Downloads: the frame and the side-by-side picture as PNG files, the
// pixels texmap-render --output and --compare write for the same inputs.
function download(canvas, name) {
  const anchor = document.createElement('a');
  anchor.href = canvas.toDataURL('image/png');
  anchor.download = name;
  anchor.click();
}
downloadFrame.addEventListener('click', () => download(frameCanvas, 'texmap-frame.png'));
downloadComparison.addEventListener('click', () => download(comparisonCanvas, 'texmap-compare.png'));
