// The texture: a built-in one by its name in the link, or a picture of the
// user's own; the texture view shows it.
import { byId, core, moduleText, showPicture } from './core.js';
import { textureChoice } from './controls.js';
import { stateChanged } from './address.js';
import { redrawIfLive } from './pass.js';

export const TEXTURES = ['builtin', 'checkerboard', 'grid'];
const textureView = byId('Image1');
const textureNote = byId('textureNote');
const ownOption = textureChoice.querySelector('option[value="own"]');
// The refusals in texmap-render's words, from the module (texmap_text 17
// and 18): their %1, %2, ... filled in one pass, as texmap-render fills them.
const UNREADABLE = moduleText(17);
const TOO_SMALL = moduleText(18);
const filled = (form, ...values) => form.replace(/%([1-9])/g, (_, n) => values[n - 1]);

export function useTexture(name) {
  if (name !== 'own') {
    ownOption.disabled = true;
    textureNote.textContent = '';
  }
  textureChoice.value = name;
  core._texmap_use_texture(TEXTURES.indexOf(name));
  showPicture(textureView, core._texmap_texture(), 128, 128);
}

// A picture of the user's own, from the file picker or dropped on the
// texture view: its top-left 128 × 128 pixels, as texmap-render --texture
// takes a file's, refused with texmap-render's words when it is smaller or
// cannot be read. It cannot be part of a link, which says so.
async function useOwnPicture(file) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(file, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch {
    textureNote.textContent = filled(UNREADABLE, file.name, 'no picture format this browser reads');
    return;
  }
  if (bitmap.width < 128 || bitmap.height < 128) {
    textureNote.textContent = filled(TOO_SMALL, file.name, bitmap.width, bitmap.height, 128);
    bitmap.close();
    return;
  }
  const canvas = new OffscreenCanvas(128, 128);
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  core.HEAPU8.set(context.getImageData(0, 0, 128, 128).data, core._texmap_own_texture());
  core._texmap_use_own_texture();
  showPicture(textureView, core._texmap_texture(), 128, 128);
  ownOption.disabled = false;
  textureChoice.value = 'own';
  textureNote.textContent = `Your own picture '${file.name}': not part of the link.`;
  stateChanged();
  redrawIfLive();
}
byId('textureFile').addEventListener('change', (event) => {
  if (event.target.files[0]) useOwnPicture(event.target.files[0]);
});
textureView.addEventListener('dragover', (event) => event.preventDefault());
textureView.addEventListener('drop', (event) => {
  event.preventDefault();
  if (event.dataTransfer.files[0]) useOwnPicture(event.dataTransfer.files[0]);
});
textureChoice.addEventListener('change', () => {
  if (textureChoice.value === 'own') return;
  ownOption.disabled = true;
  textureNote.textContent = '';
  useTexture(textureChoice.value);
  stateChanged();
  redrawIfLive();
});
