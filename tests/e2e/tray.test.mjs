// The tray with the real program: a StatusNotifierItem read through a watcher of the test's
// own, and the XEmbed icon docked in trayer when no watcher runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { Session, root, sleep, waitFor } from './lib/session.mjs';
import { Glimra } from './lib/glimra.mjs';

async function gdbus(session, dest, path, method, ...args) {
  return session.run('gdbus', ['call', '--session', '--dest', dest, '--object-path', path,
    '--method', method, ...args]);
}

async function registeredItem(session) {
  const out = await gdbus(session, 'org.kde.StatusNotifierWatcher', '/StatusNotifierWatcher',
    'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierWatcher',
    'RegisteredStatusNotifierItems').catch(() => '');
  const m = out.match(/'([^']+)'/);
  return m && m[1];
}

test('the StatusNotifierItem captures on Activate, lists its menu and quits with 0', async () => {
  const session = await new Session().start({ width: 1600, height: 900 });
  // Debian's python3, which has the GObject bindings.
  session.spawn('/usr/bin/python3', [join(root, 'tests/tray/sni_watcher.py')]);
  await waitFor('the watcher', async () => (await gdbus(session, 'org.freedesktop.DBus',
    '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner',
    'org.kde.StatusNotifierWatcher')).includes('true'));
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    const item = await waitFor('the item to register', () => registeredItem(session));
    const slash = item.indexOf('/');
    const [service, path] = slash > 0 ? [item.slice(0, slash), item.slice(slash)]
      : [item, '/StatusNotifierItem'];
    const prop = (name) => gdbus(session, service, path, 'org.freedesktop.DBus.Properties.Get',
      'org.kde.StatusNotifierItem', name);
    assert.match(await prop('ItemIsMenu'), /false/);
    assert.match(await prop('ToolTip'), /Glimra by Tarnby Works/);
    const menuPath = (await prop('Menu')).match(/objectpath '([^']+)'/)[1];

    const layout = await gdbus(session, service, menuPath, 'com.canonical.dbusmenu.GetLayout',
      '0', 'int32 -1', '@as []');
    const entries = [...layout.matchAll(/\((\d+), \{([^}]*)\}, @av \[\]\)/g)].map(([, n, props]) => ({
      id: Number(n),
      label: (props.match(/'label': <'([^']*)'>/) || [])[1],
      separator: /'type': <'separator'>/.test(props),
    }));
    assert.deepEqual(entries.map((e) => (e.separator ? '---' : e.label)), [
      'Capture area   (PrtScn / Alt+Shift+A)', 'Open screenshots folder', '---', 'Quit Glimra']);

    await gdbus(session, service, path, 'org.kde.StatusNotifierItem.Activate', '0', '0');
    await waitFor('the overlay to show', () => glimra.visible(id), { timeout: 30000 });
    await glimra.pressUntilHidden('Escape', id);

    const quit = entries.find((e) => e.label === 'Quit Glimra');
    await gdbus(session, service, menuPath, 'com.canonical.dbusmenu.Event', String(quit.id),
      'clicked', '<0>', 'uint32 0');
    assert.equal(await Promise.race([glimra.exited, sleep(10000).then(() => 'still running')]), 0);
  } finally {
    await glimra.stop();
    await session.stop();
  }
});

test('without a watcher the icon docks in trayer: left click captures, right click opens the menu', async () => {
  const session = await new Session().start({ width: 1600, height: 900 });
  const trayer = session.spawn('trayer', ['--edge', 'top', '--align', 'left', '--widthtype',
    'request', '--height', '32', '--transparent', 'false', '--SetDockType', 'true']);
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    const tray = await waitFor('trayer', async () => (await session.run('xdotool',
      ['search', '--onlyvisible', '--pid', String(trayer.pid)], { allowFail: true })).trim().split('\n')[0]);
    const icon = await waitFor('the docked icon', async () => {
      const g = await glimra.geometry(tray).catch(() => null);
      return g && g.width >= 16 && g.width < 200 && g;
    });
    await sleep(300);
    const cx = String(icon.x + Math.floor(icon.width / 2)), cy = String(icon.y + Math.floor(icon.height / 2));
    await session.run('xdotool', ['mousemove', cx, cy, 'click', '1']);
    await waitFor('the overlay to show', () => glimra.visible(id), { timeout: 30000 });
    await glimra.pressUntilHidden('Escape', id);

    const visibleWindows = async () => (await session.run('xdotool', ['search', '--onlyvisible',
      '--pid', String(glimra.child.pid)], { allowFail: true })).trim().split('\n').filter(Boolean);
    const before = (await visibleWindows()).length;
    await session.run('xdotool', ['mousemove', cx, cy, 'click', '3']);
    await waitFor('the menu', async () => (await visibleWindows()).length > before);
    assert.equal(await glimra.visible(id), false, 'the right button starts no capture');
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
