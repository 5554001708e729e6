// The picture's size on the screen. "fit": the largest whole scale, 1× to
// 4×, at which it fits the room beside (or, on a narrow screen, above) the
// controls and the window's height, and below 1× only on a screen too
// narrow for the frame; "1:1": a CSS pixel a frame pixel, scrolled within
// its own box where the screen is narrower. Either way the canvas holds
// exactly the frame's pixels, drawn square and sharp.
import { byId } from './core.js';
import { frameCanvas, comparisonCanvas, sizeFit, sizeOne } from './controls.js';
import { placeHandles } from './handles.js';
import { placeProbeMarker } from './probe.js';
import { stateChanged } from './address.js';

const view = byId('view');
const NARROW = matchMedia('(max-width: 719px)');
function fitScale(room, height, size) {
  if (room < size.width) return room / size.width;
  return Math.max(1, Math.min(4, Math.floor(room / size.width), Math.floor(height / size.height)));
}
export function layoutView() {
  const pageStyle = getComputedStyle(document.body);
  const pageWidth = document.documentElement.clientWidth
    - parseFloat(pageStyle.marginLeft) - parseFloat(pageStyle.marginRight);
  const viewStyle = getComputedStyle(view);
  const padding = parseFloat(viewStyle.paddingLeft) + parseFloat(viewStyle.paddingRight);
  const beside = NARROW.matches ? 0
    : byId('side').getBoundingClientRect().width + parseFloat(getComputedStyle(view.parentElement).columnGap);
  // Above the picture: the heading and the mode strip; below it, a line.
  const height = window.innerHeight - (NARROW.matches ? padding : frameCanvas.offsetTop + view.offsetTop + 48);
  const scale = sizeOne.checked ? 1 : fitScale(pageWidth - beside - padding, height, frameCanvas);
  frameCanvas.style.width = `${frameCanvas.width * scale}px`;
  const comparisonScale = sizeOne.checked ? 1
    : Math.min(fitScale(pageWidth, Infinity, comparisonCanvas), Math.max(1, Math.floor(scale)));
  comparisonCanvas.style.width = `${comparisonCanvas.width * comparisonScale}px`;
  placeHandles();
}
window.addEventListener('resize', () => { layoutView(); placeProbeMarker(); });
for (const choice of [sizeFit, sizeOne]) choice.addEventListener('change', () => { layoutView(); stateChanged({ picture: false }); });
