// A text too long for a field to lay out at every keystroke (over 2^17
// characters) is kept whole while its field shows its start, "…" and its
// end: each edit, at the start, at the end or over the "…", reaches the
// whole text at its place, and the pass, the report and a copy take the
// whole text.
import { test, expect, openPage, canvasPixels, renderNatively, expectSameFrame, DEFAULT_TEXTS } from './texmap-page.js';

const LONG = `${' '.repeat(1 << 20)}8`;
const wholeText = (page, i) => page.evaluate((field) => window.texmapFieldTexts()[field], i);
const shown = (text) => `${text.slice(0, 1024)}…${text.slice(-1024)}`;

// Each edit from the long text in field 4: the keys (at a caret, where
// given), the whole text they leave, what the field then shows, and the
// short text that means the same to the pass (texmap-render takes no
// argument of 1 MiB), or none where the report quotes it.
const SHOWN = shown(LONG);
const edits = [
  { name: 'typed at the end', keys: ['End', '9'], text: `${LONG}9`, field: `${SHOWN}9`, same: '89' },
  { name: 'typed at the end and undone', keys: ['End', '9', 'Control+Z'], text: LONG, field: SHOWN, same: '8' },
  { name: 'typed at the start', keys: ['Home', 'Delete', '7'], text: `7${LONG.slice(1)}`, field: `7${SHOWN.slice(1)}` },
  // The caret just after the "…": Backspace deletes the middle it stands for.
  { name: 'Backspace over the "…"', caret: 1025, keys: ['Backspace'], text: `${LONG.slice(0, 1024)}${LONG.slice(-1024)}`,
    field: `${LONG.slice(0, 1024)}${LONG.slice(-1024)}`, same: '8' },
  { name: 'Backspace over the "…" and undone', caret: 1025, keys: ['Backspace', 'Control+Z'], text: LONG, field: SHOWN, same: '8' },
  { name: 'typed just before the "…"', caret: 1024, keys: ['x'], text: `${LONG.slice(0, 1024)}x${LONG.slice(1024)}`,
    field: `${SHOWN.slice(0, 1024)}x${SHOWN.slice(1024)}` },
  { name: 'typed just after the "…"', caret: 1025, keys: ['x'], text: `${LONG.slice(0, -1024)}x${LONG.slice(-1024)}`,
    field: `${SHOWN.slice(0, 1025)}x${SHOWN.slice(1025)}` },
  { name: 'everything selected and typed over', keys: ['Control+A', '7', '0'], text: '70', field: '70', same: '70' },
];
for (const edit of edits) {
  test(`a 1 MiB field, ${edit.name}: the whole text takes the edit`, async ({ page }) => {
    await openPage(page);
    const field = page.locator('#Edit4');
    await field.fill(LONG);
    await expect(field).toHaveValue(SHOWN);
    await expect(field).toHaveAttribute('title', `${LONG.length} characters, shown as their start, "…" and their end`);
    expect(await wholeText(page, 3)).toBe(LONG);
    if (edit.caret !== undefined) await field.evaluate((input, at) => input.setSelectionRange(at, at), edit.caret);
    for (const key of edit.keys) await field.press(key);
    expect(await wholeText(page, 3)).toBe(edit.text);
    await expect(field).toHaveValue(edit.field);
    // The pass took the whole text: texmap-render's frame for the same
    // integer, or the report quoting the whole text's start and end.
    if (edit.same) {
      await expect(page.locator('#message')).toHaveText('');
      const texts = DEFAULT_TEXTS.map((text, i) => (i === 3 ? edit.same : text));
      expectSameFrame(await canvasPixels(page, 'Image2'), renderNatively({ texts }).frame, 'the frame');
    } else {
      await expect(page.locator('#message')).toHaveText(
        `'${edit.text.slice(0, 1024)}…${edit.text.slice(-1024)}' is not a valid integer value.`);
    }
  });
}

// The field shows 2049 "…", the middle of them its own: a comparison of
// the texts alone could not tell on which side of it a key was pressed.
test('beside a "…" of the text\'s own, an edit lands where the caret is', async ({ page }) => {
  await openPage(page);
  const ends = '…'.repeat(1024);
  const middle = 'A'.repeat(200000);
  const field = page.locator('#Edit1');
  for (const [caret, key, text] of [[1024, '…', `${ends}…${middle}${ends}`], [1025, '…', `${ends}${middle}…${ends}`],
                                    [1025, 'Backspace', `${ends}${ends}`]]) {
    await field.fill(`${ends}${middle}${ends}`);
    await field.evaluate((input, at) => input.setSelectionRange(at, at), caret);
    if (key === 'Backspace') await field.press(key);
    else await page.keyboard.type(key);
    expect(await wholeText(page, 0), `${key} at ${caret}`).toBe(text);
  }
});

test('a copy or a cut of a shortened field takes the whole text it covers', async ({ page }) => {
  await openPage(page);
  const text = `${'1'.repeat(100000)}${'2'.repeat(100000)}`;
  const field = page.locator('#Edit7');
  await field.fill(text);
  const clip = (type, start, end) => field.evaluate((input, [kind, from, to]) => {
    input.focus();
    input.setSelectionRange(from, to);
    const data = new DataTransfer();
    input.dispatchEvent(new ClipboardEvent(kind, { clipboardData: data, bubbles: true, cancelable: true }));
    return data.getData('text/plain');
  }, [type, start, end]);
  expect(await clip('copy', 1020, 1030)).toBe(`${'1'.repeat(4)}${text.slice(1024, -1024)}${'2'.repeat(5)}`);
  expect(await clip('copy', 0, 10)).toBe('1'.repeat(10));
  // A cut takes it and leaves the rest.
  expect(await clip('cut', 1000, 2049)).toBe(text.slice(1000));
  expect(await wholeText(page, 6)).toBe('1'.repeat(1000));
  await expect(field).toHaveValue('1'.repeat(1000));
  await expect(field).not.toHaveAttribute('title');
});
