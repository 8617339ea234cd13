// The page in headless chromium from file://: the start-up question as an overlay, its click as
// the gesture that lets sound start, #window starting at once with the song keeping its time on
// the silent clock until sound is allowed. The show in the page: the song's cue reveals the
// document, keys, the wheel and a dropped file act as natively, judged by the page's own view of
// the show (what the native test build notes) and by its pictures.
// Pages of one's own, written by the native viewer's --pack OUT.html, carry their document and
// song, at the size a link or a mail can take, and show the document.
//   node --experimental-websocket page_test.mjs PAGE.html NATIVE-ZARVIK-READER CORPUS
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { Browser, waitFor } from "./Browser.mjs";
import { decodePng, medianBrightness } from "./Png.mjs";

const [pagePath, viewer, corpus] = process.argv.slice(2);

const page = pathToFileURL(pagePath).href;
// The ring the player renders ahead of what is heard, and more for a busy machine's frame callbacks.
const aheadMs = 341 + 1000;

const songTime = "Module._zarvikPageSongTime()";
const audioState = "Module.zarvikAudio ? Module.zarvikAudio.context.state : 'none'";

// The show as the page holds it: frames, shown, gliding, auto, top (line 0's screen row), flash
// (tenths, -1: none), lines.
async function view(browser) {
  return JSON.parse(await browser.evaluate("Module.UTF8ToString(Module._zarvikPageView())"));
}

// The song's place as pattern order * 256 + row, and the show's cue (order 1, row 15) so.
async function songPlace(browser) {
  const position = await browser.evaluate("Module._zarvikPageSongPosition()");
  return (position >>> 16) * 256 + (position & 0xFFFF);
}
const cuePlace = 1 * 256 + 15;

const virtualKeys = { Escape: 27, PageUp: 33, PageDown: 34, ArrowUp: 38, ArrowDown: 40, F1: 112, F2: 113, " ": 32, m: 77 };
async function press(browser, key) {
  for (const type of ["rawKeyDown", "keyUp"])
    await browser.page("Input.dispatchKeyEvent", { type, key, windowsVirtualKeyCode: virtualKeys[key] });
}

async function wheel(browser, deltaY) {
  await browser.page("Input.dispatchMouseEvent", { type: "mouseWheel", x: 360, y: 240, deltaX: 0, deltaY });
}

async function picture(browser) { return decodePng(await browser.screenshot()); }

// The text column's left part, where the ribbons darken the backdrop to an eighth once the document
// shows; the checker's darker shade alone is brighter than this.
const darkened = (image) => medianBrightness(image, 20, 400, 150, 400) < 100;

// At rest, scrolled by hand: nothing but keys moves the text.
async function atRestByHand(browser) {
  await press(browser, "F2");
  return waitFor("the document at rest, automatic scrolling off", async () => {
    const v = await view(browser);
    return v.shown && !v.gliding && !v.auto && v;
  });
}

// A file dropped onto the page as the browser hands a drop to it.
async function dropFile(browser, name, bytes) {
  await browser.evaluate(`(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(${JSON.stringify(Buffer.from(bytes).toString("base64"))}),
                                                 (c) => c.charCodeAt(0))], ${JSON.stringify(name)}));
    for (const type of ["dragover", "drop"])
      document.getElementById("screen").dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true,
                                                                            cancelable: true }));
  })()`);
}

// A glide from the bottom edge to the top, as the page's views of it, until at rest.
async function glideFromBottom(browser) {
  const tops = [];
  await waitFor("the glide to end", async () => {
    const v = await view(browser);
    if (v.gliding || tops.length == 0) tops.push(v.top);
    return !v.gliding && v;
  });
  return tops;
}

// Only the bar: bright along line 0 at rest, the backdrop's darkened left below it.
async function showsOnlyTheBar(browser) {
  await waitFor("the bar at the top and nothing under it", async () => {
    const image = await picture(browser), v = await view(browser);
    return v.shown && !v.gliding && v.top >= 0 && medianBrightness(image, 10, 480, v.top + 1, v.top + 7) > 500 &&
           darkened(image);
  });
}

const barDocument = Buffer.concat([Buffer.alloc(80, 0xdb), Buffer.from("\r\na file of its own\r\n")]);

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
    const muted = () => browser.evaluate("Module._zarvikPageMuted()");
    assert.equal(await muted(), 0);
    // Keys reach the scene with the next frame, as natively.
    await press(browser, "m");
    await waitFor("the music to go off", async () => (await muted()) == 1);
    const before = await browser.evaluate(songTime);
    await waitFor("the muted song to go on", async () => (await browser.evaluate(songTime)) > before + 500);
    await press(browser, "m");
    await waitFor("the music to come back", async () => (await muted()) == 0);
  });
});

test("the show in the page", async (t) => {
  const browser = await Browser.launch();
  t.after(() => browser.close());

  await t.test("the backdrop alone until the song's cue, whose flash reveals the document", async () => {
    await browser.open(page + "#window");
    await waitFor("frames drawn", async () => (await view(browser)).frames > 2);
    const before = await picture(browser);
    assert.equal((await view(browser)).shown, 0, "revealed at once");
    assert.ok(!darkened(before), "the left of the screen is dark before the cue");
    // Every view until the reveal, with the song's place beside it.
    let flashed = false, placeAtReveal = -1;
    await waitFor("the song's cue to reveal the document", async () => {
      const [v, place] = [await view(browser), await songPlace(browser)];
      if (v.shown) placeAtReveal = place;
      // The cue starts the flash and its peak reveals; a view and the place are read apart, a
      // frame or two may pass between them.
      else if (!flashed && v.flash < 0)
        assert.ok(place < cuePlace + 8, `no flash at ${place >> 8}:${place & 255}, after the cue`);
      if (v.flash >= 0) flashed = true;
      return v.shown;
    });
    assert.ok(flashed, "no flash before the reveal");
    assert.ok(placeAtReveal >= cuePlace, `revealed at ${placeAtReveal >> 8}:${placeAtReveal & 255}, before the cue`);
    await waitFor("the ribbons and text over the backdrop", async () => darkened(await picture(browser)));
  });

  await t.test("the scroll keys and the wheel move the text as natively, F1 flashes", async () => {
    const rest = await atRestByHand(browser);
    // Each key's step natively: Down and a notch towards the user 8 rows up, PageDown 80.
    const steps = [[() => press(browser, "ArrowDown"), -8], [() => press(browser, "PageDown"), -80],
                   [() => wheel(browser, 100), -8], [() => wheel(browser, -100), 8],
                   [() => press(browser, "PageUp"), 80], [() => press(browser, "ArrowUp"), 8]];
    let top = rest.top;
    const first = await picture(browser);
    for (const [act, dy] of steps) {
      await act();
      await waitFor(`line 0 at row ${top + dy}`, async () => (await view(browser)).top == top + dy);
      top += dy;
    }
    assert.equal(top, rest.top);
    await press(browser, "PageDown");
    await waitFor("a page further", async () => (await view(browser)).top == rest.top - 80);
    // The text has moved in the picture: the first screen's rows of glyphs are not where they were.
    const moved = await picture(browser);
    assert.notDeepEqual(moved.rgb.subarray(0, 720 * 3 * 100), first.rgb.subarray(0, 720 * 3 * 100));
    assert.equal((await view(browser)).flash, -1);
    await press(browser, "F1");
    await waitFor("F1's flash", async () => (await view(browser)).flash >= 0);
  });

  await t.test("Space reveals at once, long before the cue", async () => {
    await browser.open(page + "#window");
    await waitFor("frames drawn", async () => (await view(browser)).frames > 2);
    await press(browser, " ");
    await waitFor("the reveal", async () => (await view(browser)).shown);
    assert.ok((await songPlace(browser)) < cuePlace, "the cue came first");
  });

  await t.test("a file dropped onto the page replaces the document and glides in from the bottom", async () => {
    await atRestByHand(browser);
    await dropFile(browser, "my art.nfo", barDocument);
    await waitFor("the dropped document", async () => (await view(browser)).lines == 2);
    const tops = await glideFromBottom(browser);
    assert.ok(tops[0] > 240, `the glide began at row ${tops[0]}`);
    assert.ok(tops.every((top, i) => i == 0 || top <= tops[i - 1]), `the glide went back: ${tops}`);
    await showsOnlyTheBar(browser);
  });

  await t.test("dragging over the text selects it, Ctrl+C copies it and Escape clears it", async () => {
    const { top } = await view(browser);
    // The clipboard as the page's script reaches it, kept by the test.
    await browser.evaluate("navigator.clipboard.writeText = (text) => { window.copied = text; return Promise.resolve(); }");
    // Across the bar's first cells, from the left margin.
    const y = top + 4;
    await browser.page("Input.dispatchMouseEvent", { type: "mousePressed", x: 10, y, button: "left", clickCount: 1 });
    for (const x of [30, 60, 70])
      await browser.page("Input.dispatchMouseEvent", { type: "mouseMoved", x, y, button: "left", buttons: 1 });
    await browser.page("Input.dispatchMouseEvent", { type: "mouseReleased", x: 70, y, button: "left", clickCount: 1 });
    await waitFor("a selection", async () => (await view(browser)).selection == 1);
    for (const type of ["rawKeyDown", "keyUp"])
      await browser.page("Input.dispatchKeyEvent", { type, key: "c", windowsVirtualKeyCode: 67, modifiers: 2 });
    const copied = await waitFor("the copy", () => browser.evaluate("window.copied"));
    assert.match(copied, /^\u2588{8,12}$/);
    await press(browser, "Escape");
    await waitFor("the selection cleared", async () => (await view(browser)).selection == 0);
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

  await t.test("a packed page from file:// shows its document and plays its song", async () => {
    const out = join(folder, "both.html"), bar = join(folder, "bar.nfo");
    writeFileSync(bar, barDocument);
    pack(out, "--document", bar, "--song", song);
    const browser = await Browser.launch();
    t.after(() => browser.close());
    await browser.open(pathToFileURL(out).href + "#window");
    assert.equal(await browser.evaluate("Module._zarvikPageDocumentSize()"), barDocument.length);
    await waitFor("the carried document", async () => (await view(browser)).lines == 2);
    await press(browser, " ");
    await showsOnlyTheBar(browser);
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
