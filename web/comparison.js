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
// perspective, each above its error map against perspective
// (texmap_compare; the caption and text alternative say which).
function comparisonPanels(mode) {
  if (mode !== 2) return ['affine', 'perspective', 'their error map'];
  return ['affine', `subdivided ${everySpan()}`, 'perspective'];
}
const UNDER_THREE = ', each above its error map against perspective';
// The maps' names in the module's order (ComparisonSummaryJson).
const mapNames = (mode) => (mode === 2 ? ['affine', `subdivided ${everySpan()}`] : [null]);
let shownMaps = [null];

// Whether it drew. A pass that fails leaves the comparison before it
// greyed out under its report, as prominent as the main one: the mode that
// failed, or, when the texts did not convert, the main report.
export function drawComparison(mode, repeat) {
  const drawn = core._texmap_compare(mode, repeat);
  if (drawn) {
    const height = core._texmap_comparison_height();
    if (comparisonCanvas.height !== height) comparisonCanvas.height = height;
    showPicture(comparisonCanvas, core._texmap_comparison(), comparisonCanvas.width, comparisonCanvas.height);
    const panels = comparisonPanels(mode);
    const under = mode === 2 ? UNDER_THREE : '';
    byId('comparisonCaption').textContent = panels.join(' | ') + under;
    comparisonCanvas.setAttribute('aria-label',
      `Side by side: ${panels[0]}, ${panels[1]} and ${panels[2]}${under}; ${describeCorners()}.`);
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
    y: Math.max(0, Math.min(comparisonCanvas.height - 1, Math.floor(((event.clientY - box.top) * comparisonCanvas.height) / box.height)))
      % frameCanvas.height,
  };
}
comparisonCanvas.addEventListener('pointerdown', (event) => {
  if (event.button !== 0) return;
  const { x, y } = comparisonPixel(event);
  setProbe(x, y);
});
const legendPointer = byId('legendPointer');
// Each map's distance there, named where there are two.
function showDistanceAt(x, y) {
  const texels = (d) => `d = ${d} ${d === 1 ? 'texel' : 'texels'}`;
  const readings = shownMaps.map((name, which) => {
    const d = core._texmap_error_map_distance(which, x, y);
    return name ? `${name} ${d < 0 ? 'not drawn by both modes' : texels(d)}` : d < 0 ? 'not drawn by both modes' : texels(d);
  });
  legendPointer.textContent = `Under the pointer (${x}, ${y}): ${readings.join(', ')}.`;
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
// The figures of each map on show (in the subdivided mode affine's and the
// subdivided frame's, on one ramp); the legend's data are the chosen mode's.
function showLegend(mode) {
  const { maps, top } = JSON.parse(moduleString(core._texmap_error_map_summary(), core._texmap_error_map_summary_length()));
  shownMaps = mapNames(mode);
  byId('legendLow').textContent = '1';
  byId('legendHigh').textContent = String(Math.max(1, top));
  byId('legendFigures').textContent = maps.map((summary, i) => {
    const name = shownMaps[i];
    const figures = `aximum ${summary.maximum} ${summary.maximum === 1 ? 'texel' : 'texels'}, mean ${summary.mean}; ` +
      `${summary.differingPercent}% of the ${summary.compared} pixels both modes draw differ (${summary.differing}).`;
    return name ? `${name[0].toUpperCase()}${name.slice(1)} against perspective: m${figures}` : `M${figures}`;
  }).join('\n');
  const summary = maps[maps.length - 1];
  const legend = byId('errorLegend');
  legend.dataset.maximum = String(summary.maximum);
  legend.dataset.mean = summary.mean;
  legend.dataset.differingPercent = summary.differingPercent;
}
