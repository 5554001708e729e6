// Motion: the quad turns steadily about a vertical axis, its corners
// rounded to integers every frame and shown in the fields, so that affine's
// swimming is seen moving. With this view a unit of X at depth 10 is one
// pixel, so a quad that fills the frame is near the eye against its size:
// turned about its middle it can swing only a few degrees before a corner
// passes behind it (about 3 at the defaults). Turned about one of its sides
// instead, like a door on its hinge, it can open away from the eye much
// further, its far side receding while the near one stays. So the axis is
// the one, of the middle and the four sides' midpoints, that gives the
// widest turn, up to 45 degrees each way, keeping every corner at depth 1
// or more. Any edit stops it where it is.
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

function turned({ corners, axisX, axisZ }, angle) {
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  return corners.map(([x, y, z]) => {
    const dx = x - axisX;
    const dz = z - axisZ;
    return [Math.round(axisX + dx * cos + dz * sin), y, Math.round(axisZ - dx * sin + dz * cos)];
  });
}

// The widest turn one way (`sign` 1 or -1) that keeps every corner in front.
function widestSwing(turn, sign) {
  const step = Math.PI / 360;
  let swing = 0;
  for (let angle = step; angle <= MAX_SWING + 1e-9; angle += step) {
    if (!turned(turn, sign * angle).every(([, , z]) => z >= 1)) break;
    swing = angle;
  }
  return swing;
}

// The turn of the widest range: { corners, axisX, axisZ, low, high, side }
// (low <= 0 <= high; side: the hinge's two corner numbers, or null for the
// middle, which wins a tie).
function widestTurn(corners) {
  const mean = (values) => values.reduce((sum, v) => sum + v, 0) / values.length;
  const axes = [{ axisX: mean(corners.map((c) => c[0])), axisZ: mean(corners.map((c) => c[2])), side: null }];
  for (let i = 0; i < 4; ++i) {
    const [a, b] = [corners[i], corners[(i + 1) % 4]];
    axes.push({ axisX: (a[0] + b[0]) / 2, axisZ: (a[2] + b[2]) / 2, side: [i + 1, ((i + 1) % 4) + 1] });
  }
  let best = null;
  for (const axis of axes) {
    const turn = { corners, ...axis };
    turn.low = -widestSwing(turn, -1);
    turn.high = widestSwing(turn, 1);
    if (!best || turn.high - turn.low > best.high - best.low) best = turn;
  }
  return best;
}

function motionFrame(now) {
  if (!motion) return;
  // A sine between low and high that starts at 0, the corners as they were.
  const middle = (motion.high + motion.low) / 2;
  const reach = (motion.high - motion.low) / 2;
  const angle = middle + reach * Math.sin((2 * Math.PI * (now - motion.start)) / MOTION_PERIOD + Math.asin(-middle / reach));
  turned(motion, angle).forEach((corner, i) => {
    corner.forEach((value, j) => setFieldText(3 * i + j, String(value)));
  });
  stateChanged();
  redraw();
  requestAnimationFrame(motionFrame);
}

const degrees = (angle) => Math.round((Math.abs(angle) * 180) / Math.PI);

function startMotion() {
  if (!picturePresented) return;
  const turn = widestTurn([0, 1, 2, 3].map((corner) => [0, 1, 2].map((what) => cornerValue(corner, what))));
  if (turn.high - turn.low === 0) {
    motionNote.textContent = 'These corners cannot turn: one would pass behind the eye at once.';
    return;
  }
  const about = turn.side ? `, about the side of corners ${turn.side[0]} and ${turn.side[1]}` : '';
  motionNote.textContent = degrees(turn.low) === degrees(turn.high) ? `Swinging ${degrees(turn.high)}° each way${about}.`
    : `Swinging ${degrees(turn.low)}° one way and ${degrees(turn.high)}° the other${about}.`;
  motion = { ...turn, start: performance.now() };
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

// For the tests: the turn's range in radians, [low, high], while it turns; else null.
export const motionRange = () => (motion ? [motion.low, motion.high] : null);
