// The window's controls as the page has them, the page's defaults and
// ranges from the module, and the modes and the span length they choose.
import { byId, core, moduleText } from './core.js';

export const fields = Array.from({ length: 12 }, (_, i) => byId(`Edit${i + 1}`));
export const affineButton = byId('RadioButton1');
export const perspectiveButton = byId('RadioButton2');
export const subdividedButton = byId('modeSubdivided');
export const spanChoice = byId('span');
export const slider = byId('TrackBar1');
export const repeatLabel = byId('lblRepeat');
export const frameCanvas = byId('Image2');
export const live = byId('live');
export const sideBySide = byId('sideBySide');
export const comparisonView = byId('comparisonView');
export const comparisonCanvas = byId('comparison');
export const sizeFit = byId('sizeFit');
export const sizeOne = byId('sizeOne');
export const textureChoice = byId('texture');

// The page's defaults, all in this one place: a link that does not name a
// value gets its default from here, and so does the reset. The window's
// titles, defaults and repeat range are the module's; the page's own
// options are written with their defaults in index.html.
export const settings = {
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
export const { minRepeat, maxRepeat } = settings;

// The slider's range and its ticks, one at every whole value.
slider.min = String(minRepeat);
slider.max = String(maxRepeat);
for (let repeat = minRepeat; repeat <= maxRepeat; ++repeat) {
  byId('ticks').append(new Option('', String(repeat)));
}
// The span lengths to choose from: the powers of two in the module's range.
export const SPANS = [];
for (let span = settings.minSpan; span <= settings.maxSpan; span *= 2) SPANS.push(span);
for (const span of SPANS) spanChoice.append(new Option(String(span), String(span)));
frameCanvas.width = core._texmap_frame_width();
frameCanvas.height = core._texmap_frame_height();
comparisonCanvas.width = 3 * frameCanvas.width;
comparisonCanvas.height = frameCanvas.height;

// The module's mode numbers: 0 affine, 1 perspective, 2 subdivided.
export const MODE_NAMES = ['affine', 'perspective', 'subdivided'];
export function currentMode() {
  // Of the window's two, only the first button is consulted, as in the window.
  if (subdividedButton.checked) return 2;
  return affineButton.checked ? 0 : 1;
}

// The span length the module's passes take, from the span control.
export function currentSpan() {
  return core._texmap_set_span(Number(spanChoice.value));
}

// "every 16 pixels", "every pixel": the span length as the subdivided title says it.
export function everySpan() {
  return spanChoice.value === '1' ? 'every pixel' : `every ${spanChoice.value} pixels`;
}

// The title a pass in `mode` sets: the subdivided one names the span length.
export function modeTitle(mode) {
  return mode === 2 ? moduleText(16) : settings.modeTitles[mode];
}

export function setTitle(text) {
  document.title = text;
  byId('caption').textContent = text;
}

// The span control takes the focus (and the Tab stop) only while the
// subdivided mode is chosen, so the window's Tab order stays as it is.
export function updateSpanControl() {
  if (document.body.classList.contains('ready')) spanChoice.disabled = !subdividedButton.checked;
}

// Corner n's presented value: 0 X, 1 Y, 2 Z, 3 its column, 4 its row.
export const cornerValue = (corner, what) => core._texmap_corner(corner, what);
// CSS pixels per frame pixel, as the picture is shown.
export const frameScale = () => frameCanvas.getBoundingClientRect().width / frameCanvas.width;

// The corners of the picture on show, as its text alternatives name them.
export function describeCorners() {
  const corners = [0, 1, 2, 3].map((corner) =>
    `corner ${corner + 1} at (${cornerValue(corner, 0)}, ${cornerValue(corner, 1)}, ${cornerValue(corner, 2)})`);
  return corners.join(', ');
}
