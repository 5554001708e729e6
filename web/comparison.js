// The side by side: what texmap-render --compare draws for the same
// corners, repeat and mode, with the error map's legend (its figures, the
// ramp with its numbers, the distance under the pointer); a press on a
// panel probes the same pixel.
import { byId, core, moduleMessage, moduleString, showPicture } from './core.js';
import { frameCanvas, comparisonView, comparisonCanvas, everySpan, describeCorners } from './controls.js';
import { setProbe } from './probe.js';

const messageBox = byId('message');
const comparisonMessage = byId('comparisonMessage');

// In the subdivided mode the three mappers instead, affine | subdivided |
// perspective (texmap_compare; the caption and text alternative say which).
function comparisonPanels(mode) {
  if (mode !== 2) return ['affine', 'perspective', 'their error map'];
  return ['affine', `subdivided ${everySpan()}`, 'perspective'];
}

// Whether it drew. A pass that fails leaves the comparison before it
// greyed out under its report, as prominent as the main one: the mode that
// failed, or, when the texts did not convert, the main report.
export function drawComparison(mode, repeat) {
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
  return drawn !== 0;
}

// The panels' pixel under the pointer, as a frame pixel.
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
