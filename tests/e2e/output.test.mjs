// A region capture from the hotkey to the clipboard or a file, as a user makes it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Session, waitFor } from './lib/session.mjs';
import { Glimra, answerSaveDialog, notificationServer } from './lib/glimra.mjs';
import { showPattern, differingPixels } from './lib/pattern.mjs';

const W = 1600, H = 900;

async function withCapture(body) {
  const session = await new Session().start({ width: W, height: H });
  const pattern = await showPattern(session, W, H);
  const notifications = await notificationServer(session);
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    await body({ session, glimra, id, pattern, notifications });
  } finally {
    await glimra.stop();
    await session.stop();
  }
}

const selectArea = (glimra, id, area) => glimra.selectArea(id, area);

async function imageSize(session, file) {
  return (await session.run('identify', ['-format', '%w %h', file])).trim();
}

test('Enter copies exactly the selected rectangle of the screen to the clipboard and says so', async () => {
  await withCapture(async ({ session, glimra, id, pattern, notifications }) => {
    const area = [301, 203, 417, 255];
    await selectArea(glimra, id, area);
    await glimra.pressToHide('Return', id);
    const targets = await waitFor('the image on the clipboard', async () => {
      const t = await session.run('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o'],
        { allowFail: true });
      return t.includes('image/png') && t;
    });
    assert.match(targets, /image\/bmp/);
    const png = await session.run('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-o'],
      { encoding: 'buffer' });
    const file = join(session.dir, 'clip.png');
    writeFileSync(file, png);
    assert.equal(await imageSize(session, file), '417 255');
    assert.equal(await differingPixels(session, file, pattern, ...area), 0);

    // Each copy is told in a short-lived notification that replaces the one before.
    const [first] = await notifications(1);
    assert.equal(first.app, 'Glimra');
    assert.equal(first.body, 'Copied 417 x 255 to the clipboard');
    assert.equal(first.replaces, 0);
    assert.ok(first.timeout > 0 && first.timeout <= 5000, `expire timeout ${first.timeout}`);
    await selectArea(glimra, id, [40, 30, 20, 10]);
    await glimra.pressToHide('ctrl+c', id);
    const [, second] = await notifications(2);
    assert.equal(second.body, 'Copied 20 x 10 to the clipboard');
    assert.equal(second.replaces, 1, 'the server answered the first with id 1');
    assert.equal(glimra.stderr, '');
  });
});

// Ctrl+S on the overlay, then the dialog answered.
async function saveThroughDialog(session, glimra, id, path, { cancel = false } = {}) {
  await glimra.pressToHide('ctrl+s', id);
  await answerSaveDialog(session, path, { cancel });
}

test('Ctrl+S saves the selection where the user picks; Escape saves nothing; a file is replaced', async () => {
  await withCapture(async ({ session, glimra, id, pattern }) => {
    const folder = join(session.env.HOME, 'Pictures', 'Glimra');
    const target = join(session.dir, 'picked.png');
    const area = [120, 77, 333, 191];
    await selectArea(glimra, id, area);
    await saveThroughDialog(session, glimra, id, target);
    await waitFor('the file', () => existsSync(target));
    assert.equal(await imageSize(session, target), '333 191');
    assert.equal(await differingPixels(session, target, pattern, ...area), 0);
    assert.ok(existsSync(folder), 'the Glimra folder under Pictures is made for the dialog');

    // Cancelled, the overlay comes back as it was, with the keyboard: Escape closes it.
    await selectArea(glimra, id, [500, 400, 50, 60]);
    await saveThroughDialog(session, glimra, id, '', { cancel: true });
    await waitFor('the overlay to come back', () => glimra.visible(id));
    await glimra.pressToHide('Escape', id);
    assert.deepEqual(readdirSync(folder), []);

    const before = readFileSync(target);
    const other = [700, 300, 64, 48];
    await selectArea(glimra, id, other);
    await saveThroughDialog(session, glimra, id, target);
    await waitFor('the replaced file', () => !readFileSync(target).equals(before));
    assert.equal(await imageSize(session, target), '64 48');
    assert.equal(await differingPixels(session, target, pattern, ...other), 0);
  });
});
