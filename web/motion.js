// Motion: the quad swings steadily about its vertical axis through its
// middle, its corners rounded to integers every frame and shown in the
// fields, so that affine's swimming is seen moving. With this view a unit of
// X at depth 10 is one pixel, so a quad that fills the frame cannot turn far
// before a corner passes behind the eye: the swing is the widest, up to
// 45 degrees each way, that keeps every corner at depth 1 or more. Any edit
// stops it where it is.
import { byId } from './core.js';
import { cornerValue } from './controls.js';
import { setFieldText } from './fields.js';
import { redraw, picturePresented } from './pass.js';
import { stateChanged, flushAddress } from './address.js';

const MOTION_PERIOD = 4000;  // ms for one swing there and back
const MAX_SWING = Math.PI / 4;
const playButton = byId('play');
const motionNote = byId('motionNote');
let motion = null;

function turned(motionState, angle) {
  const { corners, middleX, middleZ } = motionState;
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  return corners.map(([x, y, z]) => {
    const dx = x - middleX;
    const dz = z - middleZ;
    return [Math.round(middleX + dx * cos + dz * sin), y, Math.round(middleZ - dx * sin + dz * cos)];
  });
}

function widestSwing(motionState) {
  const step = Math.PI / 360;
  let swing = 0;
  for (let angle = step; angle <= MAX_SWING + 1e-9; angle += step) {
    const ok = [angle, -angle].every((a) => turned(motionState, a).every(([, , z]) => z >= 1));
    if (!ok) break;
    swing = angle;
  }
  return swing;
}

function motionFrame(now) {
  if (!motion) return;
  const angle = motion.swing * Math.sin((2 * Math.PI * (now - motion.start)) / MOTION_PERIOD);
  turned(motion, angle).forEach((corner, i) => {
    corner.forEach((value, j) => setFieldText(3 * i + j, String(value)));
  });
  stateChanged();
  redraw();
  requestAnimationFrame(motionFrame);
}

function startMotion() {
  if (!picturePresented) return;
  const corners = [0, 1, 2, 3].map((corner) => [0, 1, 2].map((what) => cornerValue(corner, what)));
  const state = {
    corners,
    middleX: corners.reduce((sum, c) => sum + c[0], 0) / 4,
    middleZ: corners.reduce((sum, c) => sum + c[2], 0) / 4,
  };
  state.swing = widestSwing(state);
  if (state.swing === 0) {
    motionNote.textContent = 'These corners cannot turn: one would pass behind the eye at once.';
    return;
  }
  motionNote.textContent = `Swinging ${Math.round((state.swing * 180) / Math.PI)}° each way.`;
  motion = { ...state, start: performance.now() };
  playButton.textContent = 'Stop';
  playButton.setAttribute('aria-pressed', 'true');
  requestAnimationFrame(motionFrame);
}

function stopMotion() {
  if (!motion) return;
  motion = null;
  playButton.textContent = 'Turn';
  playButton.setAttribute('aria-pressed', 'false');
  motionNote.textContent = '';
  flushAddress();
}
playButton.addEventListener('click', () => (motion ? stopMotion() : startMotion()));
// Any edit stops the motion (capturing, before the edit's own handlers).
for (const type of ['input', 'keydown', 'pointerdown']) {
  document.addEventListener(type, (event) => {
    if (!motion || event.target === playButton || event.target === document.body) return;
    if (event.type === 'keydown' && ['Tab', 'Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) return;
    stopMotion();
  }, true);
}
window.addEventListener('hashchange', stopMotion, true);

// For measuring: the swing in radians while the quad turns, else 0.
export const motionSwing = () => (motion ? motion.swing : 0);
