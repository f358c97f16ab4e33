// Driving the real program inside a Session.
import { binary, sleep, waitFor } from './session.mjs';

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

  // The overlay window exists from start-up (hidden).
  async overlayId() {
    return waitFor('the overlay window', async () => {
      const out = await this.session.run('xdotool', ['search', '--pid', String(this.child.pid),
        '--name', '^Glimra$'], { allowFail: true });
      return out.trim().split('\n').filter(Boolean)[0];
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

  // Presses `keys` until the overlay shows: the shortcuts are grabbed a moment after start-up.
  async captureWith(keys, id) {
    for (let attempt = 0; attempt < 20; attempt++) {
      await this.session.run('xdotool', ['key', keys]);
      try {
        await waitFor('the overlay to show', () => this.visible(id), { timeout: attempt ? 3000 : 6000 });
        return;
      } catch { /* not grabbed yet */ }
    }
    throw new Error(`${keys} never showed the overlay; stderr: ${this.stderr}`);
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
