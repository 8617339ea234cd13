// The page in headless chromium from file://: the start-up question as an overlay, its click as
// the gesture that lets sound start, #window starting at once with the song keeping its time on
// the silent clock until sound is allowed.
// Pages of one's own, written by the native viewer's --pack OUT.html, carry their document and
// song, at the size a link or a mail can take.
//   node --experimental-websocket page_test.mjs PAGE.html NATIVE-ZARVIK-READER CORPUS
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { Browser, waitFor } from "./Browser.mjs";

const [pagePath, viewer, corpus] = process.argv.slice(2);
const page = pathToFileURL(pagePath).href;
// The ring the player renders ahead of what is heard, and more for a busy machine's frame callbacks.
const aheadMs = 341 + 1000;

const songTime = "Module._zarvikPageSongTime()";
const audioState = "Module.zarvikAudio ? Module.zarvikAudio.context.state : 'none'";

async function centre(browser, selector) {
  return browser.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)})
                                         .getBoundingClientRect();
                                    return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
}

test("the page", async (t) => {
  const browser = await Browser.launch();
  t.after(() => browser.close());

  await t.test("the start-up question shows over the page and the song waits for its answer", async () => {
    await browser.open(page);
    assert.equal(await browser.evaluate("document.getElementById('question').hidden"), false);
    assert.equal(await browser.evaluate("document.querySelector('#box p').textContent"),
                 "Would you like to run in f-f-ffullscreen mode?");
    assert.equal(await browser.evaluate("document.getElementById('caption').textContent"), "<3");
    assert.deepEqual(await browser.evaluate("[...document.querySelectorAll('#box button')].map(b => b.textContent)"),
                     ["Yes", "No"]);
    // A frame callback or two have run: the feed is pumped, and still nothing plays.
    const frames = await browser.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(1))))");
    assert.equal(frames, 1);
    assert.equal(await browser.evaluate(songTime), 0);
    assert.equal(await browser.evaluate(audioState), "none");
  });

  await t.test("answering in the page starts the song with sound allowed by the click", async () => {
    const { x, y } = await centre(browser, "#no");
    const clickedAt = await browser.evaluate("performance.now()");
    await browser.click(x, y);
    assert.equal(await browser.evaluate("document.getElementById('question').hidden"), true);
    await waitFor("sound to run", async () => (await browser.evaluate(audioState)) == "running");
    await waitFor("a second of song", async () => (await browser.evaluate(songTime)) > 1000);
    const [time, now] = await browser.evaluate(`[${songTime}, performance.now()]`);
    assert.ok(time <= now - clickedAt + aheadMs, `${time} ms of song after ${now - clickedAt} ms`);
    assert.equal(await browser.evaluate("document.fullscreenElement"), null);
  });

  await t.test("#window starts at once, and the song keeps its time silently until a click allows sound", async () => {
    await browser.open(page + "#window");
    const openedAt = await browser.evaluate("performance.timeOrigin");
    assert.equal(await browser.evaluate("document.getElementById('question').hidden"), true);
    await waitFor("a second of song", async () => (await browser.evaluate(songTime)) > 1000);
    assert.equal(await browser.evaluate(audioState), "suspended");
    const [time, now] = await browser.evaluate(`[${songTime}, performance.timeOrigin + performance.now()]`);
    assert.ok(time <= now - openedAt + aheadMs, `${time} ms of song after ${now - openedAt} ms`);
    await browser.click(360, 240);
    await waitFor("sound to run", async () => (await browser.evaluate(audioState)) == "running");
    const before = await browser.evaluate(songTime);
    await waitFor("the song to go on", async () => (await browser.evaluate(songTime)) > before + 500);
  });

  await t.test("M turns the music off and on while the song goes on", async () => {
    const pressM = async () => {
      for (const type of ["keyDown", "keyUp"])
        await browser.page("Input.dispatchKeyEvent", { type, key: "m", code: "KeyM", windowsVirtualKeyCode: 77 });
    };
    assert.equal(await browser.evaluate("Module._zarvikPageMuted()"), 0);
    await pressM();
    assert.equal(await browser.evaluate("Module._zarvikPageMuted()"), 1);
    const before = await browser.evaluate(songTime);
    await waitFor("the muted song to go on", async () => (await browser.evaluate(songTime)) > before + 500);
    await pressM();
    assert.equal(await browser.evaluate("Module._zarvikPageMuted()"), 0);
  });
});

test("pages of one's own", async (t) => {
  const folder = mkdtempSync(join(tmpdir(), "zarvik-web-pack-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const nfo = join(corpus, "nfo", readdirSync(join(corpus, "nfo")).filter((n) => n != "README.md").sort()[0]);
  const song = join(corpus, "xm", "ballz-data__finalman-quickie.xm");
  const pack = (out, ...rest) =>
    execFileSync(viewer, ["--pack", out, ...rest], { env: { ...process.env, ZARVIK_WEB_PAGE: pagePath } }).toString();

  await t.test("a page with a document and the built-in song is at most 400 KB, 200 KB gzipped", () => {
    const out = join(folder, "document.html");
    assert.equal(pack(out, "--document", nfo), `wrote ${out}\n`);
    const bytes = readFileSync(out);
    assert.ok(bytes.length <= 400 * 1024, `${bytes.length} bytes`);
    assert.ok(gzipSync(bytes, { level: 9 }).length <= 200 * 1024, `${gzipSync(bytes).length} bytes gzipped`);
  });

  await t.test("a packed page from file:// carries its document and plays its song", async () => {
    const out = join(folder, "both.html");
    pack(out, "--document", nfo, "--song", song);
    const browser = await Browser.launch();
    t.after(() => browser.close());
    await browser.open(pathToFileURL(out).href + "#window");
    assert.equal(await browser.evaluate("Module._zarvikPageDocumentSize()"), statSync(nfo).size);
    await waitFor("the song to play", async () => (await browser.evaluate(songTime)) > 500);
    // The module's own title, bytes 17 to 36 of its header.
    const title = readFileSync(song).subarray(17, 37).toString("latin1").replace(/[\0 ]+$/, "");
    assert.equal((await browser.evaluate("Module.UTF8ToString(Module._zarvikPageSongTitle())")).replace(/ +$/, ""), title);
  });

  await t.test("the page template is refused as a page of one's own when it has no payload element", () => {
    const out = join(folder, "refused.html");
    let failure = null;
    try {
      execFileSync(viewer, ["--pack", out], { env: { ...process.env, ZARVIK_WEB_PAGE: nfo }, stdio: "pipe" });
    } catch (e) { failure = e; }
    assert.ok(failure, "packing from a file that is no template succeeded");
    assert.match(failure.stderr.toString(), /is no page template/);
    assert.throws(() => statSync(out));
  });
});
