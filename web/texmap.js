// The page's half of texmap around the WebAssembly renderer, one module a
// concept beside this one, served as they are; this one wires the window's
// own controls to them and starts the page. core.js is imported first and
// imports nothing, so it runs first and reports load failures from then on.
// Modules that import one another call each other only from events and
// from the start-up here, never while they load, so their order is free.
import { byId, core, loadFailed, showPicture, NOT_ENOUGH_MEMORY } from './core.js';
import {
  fields, affineButton, perspectiveButton, subdividedButton, spanChoice, slider, repeatLabel, live, sideBySide,
  comparisonView, settings, minRepeat, maxRepeat, currentMode, currentSpan, setTitle, updateSpanControl,
} from './controls.js';
import { redraw, scheduleRedraw, redrawIfLive, updateDownloads, passesRun } from './pass.js';
import { applyState, fragmentState, writeAddress, stateChanged, addressSettled, writePresets } from './address.js';
import { motionRange } from './motion.js';
import { takeEdit, fieldTexts } from './fields.js';
import './comparison.js';
import './handles.js';
import './layout.js';
import './probe.js';
import './textures.js';

// The slider's Page Up and Page Down step, as in the window.
const PAGE_SIZE = 2;
const redrawButton = byId('SpeedButton1');

function sliderMoved() {
  repeatLabel.textContent = slider.value;
  stateChanged();
  redrawIfLive();
}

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
fields.forEach((field, i) => {
  field.addEventListener('input', () => { takeEdit(i); stateChanged(); redrawIfLive(); });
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

// Start-up as the window's: view and texture first, then the first pass.
writePresets();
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
  byId('loadStatus').hidden = true;
  performance.mark('texmap-first-frame');
}

// For the tests: whether the address holds the last change yet.
window.texmapAddressSettled = addressSettled;

// For measuring redraws while dragging: how many have run.
window.texmapRedrawCount = () => passesRun;
window.texmapMotionRange = motionRange;
// For the tests: the twelve texts as the pass takes them, whole.
window.texmapFieldTexts = fieldTexts;

// For measuring the pass in the page: `count` passes over the corners of the
// last pass, in milliseconds each.
window.texmapTimePasses = (count) => {
  const start = performance.now();
  currentSpan();
  const done = core._texmap_time_passes(currentMode(), Number(slider.value), count);
  return done > 0 ? (performance.now() - start) / done : NaN;
};
