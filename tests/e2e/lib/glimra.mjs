// Driving the real program inside a Session.
import { join } from 'node:path';
import { binary, root, sleep, waitFor } from './session.mjs';

export const grabKey = process.env.GLIMRA_GRABKEY ||
  join(root, 'build/ci/native/tests/glimra_grab_key');

export class Glimra {
  constructor(session) {
    this.session = session;
    this.stderr = '';
  }

  start() {
    this.child = this.session.spawn(binary, [], { stdio: ['ignore', 'ignore', 'pipe'] });
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (d) => { this.stderr += d; });
    this.exited = new Promise((r) => this.child.once('exit', (code) => r(code)));
    return this;
  }

  // The overlay window exists from start-up, hidden, at its configured 800 x 600 (GTK's
  // leader windows carry the same title).
  async overlayId() {
    return waitFor('the overlay window', async () => {
      const out = await this.session.run('xdotool', ['search', '--pid', String(this.child.pid),
        '--name', '^Glimra$'], { allowFail: true });
      for (const id of out.trim().split('\n').filter(Boolean)) {
        const g = await this.geometry(id).catch(() => null);  // windows come and go
        if (g && g.width === 800 && g.height === 600) return id;
      }
      return undefined;
    }, { timeout: 20000 });
  }

  async geometry(id) {
    const info = await this.session.run('xwininfo', ['-id', id]);
    const num = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
    return {
      x: num('Absolute upper-left X'), y: num('Absolute upper-left Y'),
      width: num('Width'), height: num('Height'),
      viewable: /Map State: IsViewable/.test(info),
    };
  }

  async visible(id) { return (await this.geometry(id)).viewable; }

  async activeWindow() {
    const out = await this.session.run('xdotool', ['getactivewindow'], { allowFail: true });
    return out.trim();
  }

  async netState(id) {
    return this.session.run('xprop', ['-id', id, '_NET_WM_STATE'], { allowFail: true });
  }

  // Presses `keys` (e.g. "Print", "alt+shift+a") until the capture has placed the overlay,
  // then waits for it to show with the focus. The shortcuts are grabbed a moment after
  // start-up; placing the hidden window is the flow's first visible step, so a press is
  // repeated only while nothing was placed and no capture is ever started twice.
  async captureWith(keys, id) {
    const before = await this.geometry(id);
    const placed = async () => {
      const g = await this.geometry(id);
      return g.viewable || g.x !== before.x || g.y !== before.y || g.width !== before.width ||
        g.height !== before.height;
    };
    const firstCapture = before.width === 800 && before.height === 600;
    for (let attempt = 0; ; attempt++) {
      await this.session.run('xdotool', ['key', keys]);
      if (!firstCapture) break;
      try {
        await waitFor('the overlay to be placed', placed, { timeout: 1500 });
        break;
      } catch (e) {
        if (attempt === 20) throw new Error(`${keys} started no capture; stderr: ${this.stderr}`);
      }
    }
    await waitFor('the overlay to show', () => this.visible(id), { timeout: 30000 });
    // Input goes to the overlay once the window manager has given it the focus.
    await waitFor('the overlay to have the focus', async () => (await this.activeWindow()) === id);
    await sleep(200);
  }

  async drag(x0, y0, x1, y1) {
    const x = (...a) => this.session.run('xdotool', a);
    await x('mousemove', String(x0), String(y0));
    await sleep(50);
    await x('mousedown', '1');
    await x('mousemove', String(Math.round((x0 + x1) / 2)), String(Math.round((y0 + y1) / 2)));
    await x('mousemove', String(x1), String(y1));
    await sleep(50);
    await x('mouseup', '1');
    await sleep(100);
  }

  async stop() {
    if (this.child.exitCode === null) this.child.kill('SIGTERM');
    await Promise.race([this.exited, sleep(3000)]);
  }
}
