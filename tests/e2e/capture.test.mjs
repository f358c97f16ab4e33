// The real program under Xvfb: the hotkey freezes the monitor under the pointer and the
// overlay shows over exactly that monitor once its page has drawn the frozen image.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { Session, binary, waitFor } from './lib/session.mjs';
import { Glimra, grabKey } from './lib/glimra.mjs';

test('Print with the pointer on the right monitor places and shows the overlay there', async () => {
  const session = await new Session().start({
    monitors: [[1280, 1440, 0, 0], [1280, 1440, 1280, 0]],
  });
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    assert.equal(await glimra.visible(id), false, 'hidden at start');
    await session.run('xdotool', ['mousemove', '1900', '700']);
    await glimra.captureWith('Print', id);
    const g = await glimra.geometry(id);
    assert.deepEqual([g.x, g.y, g.width, g.height], [1280, 0, 1280, 1440]);
    assert.match(await glimra.netState(id), /_NET_WM_STATE_ABOVE/);
    await waitFor('the overlay to have the focus', async () =>
      (await glimra.activeWindow()) === id);

    // Escape closes it; the left monitor then gets the next capture.
    await glimra.pressToHide('Escape', id);
    await session.run('xdotool', ['mousemove', '100', '100']);
    await glimra.captureWith('alt+shift+a', id);
    const left = await glimra.geometry(id);
    assert.deepEqual([left.x, left.y, left.width, left.height], [0, 0, 1280, 1440]);
    assert.equal(glimra.stderr, '');
  } finally {
    await glimra.stop();
    await session.stop();
  }
});

test('with Print taken by another program, one line on stderr and Alt+Shift+A still works', async () => {
  const session = await new Session().start({ width: 1600, height: 900 });
  const holder = session.spawn(grabKey, ['Print'], { stdio: ['ignore', 'pipe', 'inherit'] });
  holder.stdout.setEncoding('utf8');
  await new Promise((resolve) => holder.stdout.once('data', resolve));  // "grabbed"
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    await glimra.captureWith('alt+shift+a', id);
    const lines = glimra.stderr.split('\n').filter(Boolean);
    assert.equal(lines.length, 1, glimra.stderr);
    assert.match(lines[0], /^could not register PrtScn: .+/);
  } finally {
    await glimra.stop();
    await session.stop();
  }
});

test('a second start makes the running copy capture and exits 0', async () => {
  const session = await new Session().start({ width: 1600, height: 900 });
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    const second = session.spawn(binary, []);
    const code = await new Promise((resolve) => second.once('exit', resolve));
    assert.equal(code, 0);
    await waitFor('the overlay to show', () => glimra.visible(id));
  } finally {
    await glimra.stop();
    await session.stop();
  }
});

test('the first capture ever leaves the key hint\'s flag in the state folder, start-up alone does not', async () => {
  const session = await new Session().start({ width: 1280, height: 720 });
  const flag = join(session.env.XDG_STATE_HOME, 'Glimra', 'key-hint-shown');
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    assert.equal(existsSync(flag), false, 'nothing written before a capture');
    await glimra.captureWith('Print', id);
    await waitFor('the flag file', () => existsSync(flag));
    assert.equal(glimra.stderr, '');
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
