// The state of the page, which the address and the link hold whole: mode,
// span, repeat, the twelve texts exactly as typed, the options and the
// probe; the starting points, each a link to one; the reset.
import { byId } from './core.js';
import {
  fields, affineButton, perspectiveButton, subdividedButton, spanChoice, slider, repeatLabel, frameCanvas, live,
  sideBySide, comparisonView, sizeFit, sizeOne, textureChoice, settings, minRepeat, maxRepeat, SPANS, MODE_NAMES,
  currentMode, updateSpanControl,
} from './controls.js';
import { redraw, picturesStale } from './pass.js';
import { probe, restoreProbe } from './probe.js';
import { TEXTURES, useTexture } from './textures.js';
import { layoutView } from './layout.js';
import { fieldTexts, setFieldText } from './fields.js';

const link = byId('link');

export function currentState() {
  return {
    mode: currentMode(),
    span: Number(spanChoice.value),
    repeat: Number(slider.value),
    texts: fieldTexts(),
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
export function fragmentState(text) {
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

export function applyState(state) {
  [affineButton, perspectiveButton, subdividedButton][state.mode].checked = true;
  spanChoice.value = String(state.span);
  updateSpanControl();
  slider.value = String(state.repeat);
  repeatLabel.textContent = slider.value;
  state.texts.forEach((text, i) => setFieldText(i, text));
  live.checked = state.live;
  sideBySide.checked = state.sideBySide;
  comparisonView.hidden = !state.sideBySide;
  (state.fit ? sizeFit : sizeOne).checked = true;
  useTexture(state.texture);
  restoreProbe(state.probe);
  layoutView();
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

export function writeAddress() {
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
export function stateChanged({ picture = true } = {}) {
  if (picture) picturesStale();
  if (addressTimer) return;
  const wait = lastAddressWrite + ADDRESS_INTERVAL - performance.now();
  if (wait <= 0) writeAddress();
  // A timer may fire up to a millisecond before its time (Chromium rounds
  // it): one more keeps the writes a whole interval apart.
  else addressTimer = setTimeout(writeAddress, Math.ceil(wait) + 1);
}

// Whatever is still waiting is written now (the end of a drag; before the
// link is used).
export function flushAddress() {
  if (addressTimer) writeAddress();
}

// For the tests: whether the address holds the last change yet.
export const addressSettled = () => addressTimer === 0;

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
// At start-up, once every module's values are there.
export function writePresets() {
  PRESETS.forEach((preset, i) => {
    const state = { ...fragmentState(''), texts: preset.texts, sideBySide: true };
    const anchor = document.createElement('a');
    anchor.id = `preset${i + 1}`;
    anchor.href = `#${stateFragment(state)}`;
    anchor.textContent = preset.name;
    byId('presetLinks').append(anchor, ' ');
  });
}
byId('reset').addEventListener('click', () => {
  applyState(fragmentState(''));
  writeAddress();
  redraw();
});
