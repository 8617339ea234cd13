// Headless chromium driven over the DevTools protocol with node's own WebSocket (node 20:
// --experimental-websocket): WebGL in software, a fresh profile in a temporary folder that close()
// removes.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const deadlineMs = 60000;

export async function waitFor(what, probe, ms = deadlineMs) {
  const until = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export class Browser {
  static async launch({ width = 720, height = 480, extraFlags = [] } = {}) {
    const profile = mkdtempSync(join(tmpdir(), "zarvik-web-"));
    const flags = ["--headless=new", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                   "--remote-debugging-port=0", "--remote-allow-origins=*", `--user-data-dir=${profile}`,
                   "--no-first-run", "--no-default-browser-check", "--allow-file-access-from-files", ...extraFlags];
    // chromium's sandbox cannot start as root.
    if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
    // Its runtime folder in the profile: the sound client would otherwise leave a pulse-* folder in /tmp.
    const child = spawn(process.env.ZARVIK_CHROMIUM || "chromium", [...flags, "about:blank"],
                        { stdio: ["ignore", "ignore", "pipe"], env: { ...process.env, XDG_RUNTIME_DIR: profile } });
    let log = "";
    let timer;
    const endpoint = await new Promise((resolve, reject) => {
      child.stderr.on("data", (d) => {
        log += d;
        const m = /DevTools listening on (ws:\/\/\S+)/.exec(log);
        if (m) resolve(m[1]);
      });
      child.on("exit", (code) => reject(new Error(`chromium ended (${code}): ${log}`)));
      timer = setTimeout(() => reject(new Error(`chromium did not start: ${log}`)), deadlineMs);
    }).finally(() => clearTimeout(timer));
    const browser = new Browser(child, profile, new WebSocket(endpoint));
    await new Promise((resolve, reject) => {
      browser.socket.onopen = resolve;
      browser.socket.onerror = reject;
    });
    const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await browser.send("Target.attachToTarget", { targetId, flatten: true });
    browser.session = sessionId;
    await browser.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile: false },
                       sessionId);
    await browser.send("Page.enable", {}, sessionId);
    return browser;
  }

  constructor(child, profile, socket) {
    this.child = child;
    this.profile = profile;
    this.socket = socket;
    this.next = 1;
    this.pending = new Map();
    this.events = [];
    socket.onmessage = (m) => {
      const message = JSON.parse(m.data);
      if (message.id && this.pending.has(message.id)) {
        const { resolve, reject } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method) this.events.push(message);
    };
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.socket.send(JSON.stringify(message));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  page(method, params = {}) { return this.send(method, params, this.session); }

  async evaluate(expression) {
    const r = await this.page("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(r.exceptionDetails)}`);
    return r.result.value;
  }

  // A fresh load, also when only the address's fragment differs from the page's.
  async open(url) {
    await this.page("Page.navigate", { url: "about:blank" });
    await waitFor("a blank page", () => this.evaluate("location.href == 'about:blank'"));
    await this.page("Page.navigate", { url });
    await waitFor("the program to start", () => this.evaluate("typeof Module == 'object' && !!Module.calledRun"));
  }

  async click(x, y) {
    for (const type of ["mousePressed", "mouseReleased"])
      await this.page("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 });
  }

  async screenshot() {
    const { data } = await this.page("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }

  async close() {
    try { await this.send("Browser.close"); } catch (e) { /* ending anyway */ }
    await new Promise((resolve) => {
      if (this.child.exitCode !== null) return resolve();
      const timer = setTimeout(() => { this.child.kill("SIGKILL"); }, 10000);
      this.child.on("exit", () => { clearTimeout(timer); resolve(); });
    });
    rmSync(this.profile, { recursive: true, force: true });
  }
}
