// The corners: a handle over each, labelled as its fields are, dragged by
// pointer or touch and moved by the keyboard; a corner outside the frame
// has its handle on the frame's edge with an arrow toward it. The handles
// sit in a margin of half a handle around the picture, so even one on the
// edge is whole and on the page.
import { byId, core } from './core.js';
import { frameCanvas, cornerValue, frameScale } from './controls.js';
import { setFieldText } from './fields.js';
import { redraw, scheduleRedraw, wantRedraw, redrawIfWanted, picturePresented } from './pass.js';
import { stateChanged, flushAddress } from './address.js';
import { setProbe } from './probe.js';

const handles = [1, 2, 3, 4].map((n) => byId(`corner${n}`));
const ARROWS = { '-1,-1': '↖', '0,-1': '↑', '1,-1': '↗', '-1,0': '←', '1,0': '→', '-1,1': '↙', '0,1': '↓', '1,1': '↘' };

export function placeHandles() {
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

// The drag's latest position into the fields, drawn with the next frame.
export function applyDragPosition() {
  if (!drag?.pending) return;
  const { column, row } = drag.pending;
  drag.pending = null;
  const corner = drag.corner;
  setFieldText(3 * corner, String(core._texmap_unproject_x(corner, clampPixel(drag.column + column - drag.press.column))));
  setFieldText(3 * corner + 1, String(core._texmap_unproject_y(corner, clampPixel(drag.row + row - drag.press.row))));
  stateChanged();
  wantRedraw();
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
  redrawIfWanted();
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
    setFieldText(3 * corner, String(newX));
    setFieldText(3 * corner + 1, String(newY));
  } else if (event.key === 'PageUp' || event.key === 'PageDown') {
    setFieldText(3 * corner + 2, String(clampInt32(z + (event.key === 'PageUp' ? step : -step))));
  } else {
    return;
  }
  event.preventDefault();
  stateChanged();
  redraw();
}
