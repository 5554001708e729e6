// The probe: texmap-render --probe's JSON for the same inputs, in #probe's
// data-probe, shown readably and marked on the picture.
import { byId, core, moduleString } from './core.js';
import { slider, frameCanvas, frameScale } from './controls.js';
import { stateChanged } from './address.js';

const probePanel = byId('probe');
const probeBody = byId('probeBody');
const probeMarker = byId('probeMarker');
// { x, y } of the frame, or null; part of the state the address holds.
export let probe = null;

// The probe as a state names it, shown after the next pass.
export function restoreProbe(state) {
  probe = state;
}

export function setProbe(x, y) {
  probe = { x: Math.max(0, Math.min(frameCanvas.width - 1, x)), y: Math.max(0, Math.min(frameCanvas.height - 1, y)) };
  stateChanged({ picture: false });
  updateProbe();
}

export function updateProbe() {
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

export function placeProbeMarker() {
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
