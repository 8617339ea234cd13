// The page in headless chromium from file://: the start-up question as an overlay, its click as
// the gesture that lets sound start, #window starting at once with the song keeping its time on
// the silent clock until sound is allowed.
//   node --experimental-websocket page_test.mjs PAGE.html
import { test } from "node:test";
import assert from "node:assert/strict";
import { pathToFileURL } from "node:url";
import { Browser, waitFor } from "./Browser.mjs";

const page = pathToFileURL(process.argv[2]).href;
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
});
