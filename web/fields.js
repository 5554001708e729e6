// The twelve fields' texts, exactly as typed. A text longer than LONG_TEXT
// characters is kept here whole while its field shows its start, "…" and
// its end: Chromium lays a text field's whole value out again at every
// keystroke, about a third of a second for 1 MiB even on a page of nothing
// else, so a field holding it could not answer a key within a frame. What
// is typed in the start or the end goes into the whole text at its place;
// an edit over the "…" replaces the middle it stands for (select all and
// type, and the text is what was typed), and its undo brings it back; a
// copy or a cut takes the whole text it covers. The pass, the address and the report read the whole text
// (fieldText), never the field's.
import { fields } from './controls.js';

// At 2^17 characters Chromium's layout of a keystroke is some 40 ms.
const LONG_TEXT = 1 << 17;
// The start and the end shown, as long as the report quotes them.
const SHOWN = 1024;

// Per field: null while it shows its whole text, else { text, a, b, shown }:
// the whole text and what the field shows, text[0, a) + "…" + text[b, end).
const hidden = fields.map(() => null);
// The selection just before an edit, from beforeinput: it places an edit
// that a comparison of the texts alone could put on either side of the "…".
const before = fields.map(() => null);
// Per field, the shortened text an edit over the "…" replaced, which an
// undo that brings the "…" back brings back whole.
const covered = fields.map(() => null);

export const fieldText = (i) => hidden[i]?.text ?? fields[i].value;
export const fieldTexts = () => fields.map((_, i) => fieldText(i));

const isHigh = (code) => code >= 0xd800 && code <= 0xdbff;
const isLow = (code) => code >= 0xdc00 && code <= 0xdfff;

// Field i shows `text`, shortened if it is long, with the caret at `caret`
// (a place in the text) where that is shown, else at the end.
function show(i, text, caret = text.length) {
  const field = fields[i];
  if (text.length <= LONG_TEXT) {
    hidden[i] = null;
    field.value = text;
    field.removeAttribute('title');
    return;
  }
  // Never half a character on either side.
  const a = SHOWN + (isHigh(text.charCodeAt(SHOWN - 1)) ? 1 : 0);
  const b = text.length - SHOWN - (isLow(text.charCodeAt(text.length - SHOWN)) ? 1 : 0);
  const shown = `${text.slice(0, a)}…${text.slice(b)}`;
  hide(i, { text, a, b, shown });
  field.value = shown;
  if (document.activeElement === field) {
    const at = caret <= a ? caret : caret >= b ? caret - b + a + 1 : shown.length;
    field.setSelectionRange(at, at);
  }
}

function hide(i, h) {
  hidden[i] = h;
  fields[i].title = `${h.text.length} characters, shown as their start, "…" and their end`;
}

export function setFieldText(i, text) {
  covered[i] = null;
  if (hidden[i] || text !== fields[i].value) show(i, text);
}

// A place in what field i shows as a place in its whole text.
function inText(h, at) {
  return at <= h.a ? at : at - h.a - 1 + h.b;
}

// After an edit in field i (its input event, before anything reads it).
export function takeEdit(i) {
  const field = fields[i];
  const value = field.value;
  const h = hidden[i];
  const { selection, undo } = before[i] ?? {};
  before[i] = null;
  if (undo && covered[i]?.shown === value) {
    hide(i, covered[i]);
    covered[i] = null;
    return;
  }
  if (!h) {
    if (value.length > LONG_TEXT) show(i, value, field.selectionEnd);
    return;
  }
  // What changed: old[p, e) became value[p, value.length - q), never
  // starting after the selection's start (before it, for a key deleting
  // backwards) nor ending before its end.
  const old = h.shown;
  let p = 0;
  const pEnd = Math.min(old.length, value.length, selection ? selection.start : Infinity);
  while (p < pEnd && old.charCodeAt(p) === value.charCodeAt(p)) ++p;
  let q = 0;
  const qEnd = Math.min(old.length - p, value.length - p, selection ? old.length - selection.end : Infinity);
  while (q < qEnd && old.charCodeAt(old.length - 1 - q) === value.charCodeAt(value.length - 1 - q)) ++q;
  const e = old.length - q;
  const typed = value.slice(p, value.length - q);
  const start = inText(h, p);
  const text = h.text.slice(0, start) + typed + h.text.slice(inText(h, e));
  const caret = start + typed.length;
  if (p <= h.a && e > h.a) {
    // Over the "…": the middle is gone and the field shows the whole text.
    covered[i] = h;
    if (text.length > LONG_TEXT) show(i, text, caret);
    else {
      hidden[i] = null;
      field.removeAttribute('title');
    }
  } else if (value.length > LONG_TEXT) {
    show(i, text, caret);
  } else {
    const shift = e <= h.a ? typed.length - (e - p) : 0;
    hidden[i] = { text, a: h.a + shift, b: h.b + shift, shown: value };
  }
}

// A copy or a cut of what field i shows: the whole text it stands for.
function copied(i, event) {
  const h = hidden[i];
  if (!h) return false;
  const field = fields[i];
  event.clipboardData.setData('text/plain',
    h.text.slice(inText(h, field.selectionStart), inText(h, field.selectionEnd)));
  event.preventDefault();
  return true;
}

fields.forEach((field, i) => {
  field.addEventListener('beforeinput', (event) => {
    // Only an edit at the selection: an undo, a redo or a drop may change
    // the text anywhere, and is placed by the comparison alone.
    const { inputType } = event;
    const atSelection = /^(insert|delete)/.test(inputType) && inputType !== 'insertFromDrop' && inputType !== 'deleteByDrag';
    const backward = field.selectionStart === field.selectionEnd && /^delete.*Backward$/.test(inputType);
    before[i] = {
      selection: atSelection ? { start: field.selectionStart - (backward ? 1 : 0), end: field.selectionEnd } : null,
      undo: inputType === 'historyUndo',
    };
  });
  field.addEventListener('copy', (event) => copied(i, event));
  // The cut's own deletion is cancelled with its clipboard text: the
  // selection is deleted as a key would, an edit like any other.
  field.addEventListener('cut', (event) => {
    if (copied(i, event)) document.execCommand('delete');
  });
});
