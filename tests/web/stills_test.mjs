// The page's drawing held to the native viewer's: the scene at the same fixed moments (the
// scene stills, tests/web/stills) drawn by the build machine's GL into PPM files and by the page's
// GL (WebGL under the fixed-function emulation, in headless chromium from file://), then compared
// pixel by pixel. The page's stills are read back from its GL, and the browser's screenshot of the
// page is held to the last of them: what the page shows is what was read.
//
// The tolerance, where the emulation rounds differently: blending in the browser's rasterizer may
// land one step off (the ribbons' half-transparent black over the backdrop, the text added on top),
// and pixels along the edges of triangles may fall to the other side (the ball's faces, the
// backdrop's seams). So in every still at least 99.9 % of the pixels are within one step of the
// native ones in each channel and at most 0.1 % differ by more than 24; in the stills before the
// reveal, where nothing blends but the checkers, 99.9 % are the same exactly.
//   node --experimental-websocket stills_test.mjs STILLS-PAGE.html NATIVE-STILLS-PROGRAM
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { Browser, waitFor } from "./Browser.mjs";
import { decodePng } from "./Png.mjs";

const [stillsPage, nativeStills] = process.argv.slice(2);
const width = 720, height = 480;
const beforeTheReveal = new Set(["backdrop", "crossfade"]);

function drawNatively(folder) {
  const out = execFileSync(nativeStills, [folder], { env: { ...process.env, SDL_VIDEODRIVER: "offscreen" } }).toString();
  return Number(/hour (\d+)/.exec(out)[1]);
}

// How far the page's picture is from the native one: the share of pixels the same, of those within
// one step in every channel, and the count more than 24 off in some channel.
function compare(page, native) {
  let same = 0, close = 0, far = 0;
  for (let p = 0; p < width * height; ++p) {
    let d = 0;
    for (let c = 0; c < 3; ++c) d = Math.max(d, Math.abs(page[p * 3 + c] - native[p * 3 + c]));
    if (d == 0) ++same;
    if (d <= 1) ++close;
    if (d > 24) ++far;
  }
  const all = width * height;
  return { same: same / all, close: close / all, far };
}

test("the page draws the scene's stills as the native viewer does", async (t) => {
  const folder = mkdtempSync(join(tmpdir(), "zarvik-web-stills-"));
  let passed = false;
  t.after(() => {
    if (passed) rmSync(folder, { recursive: true, force: true });
    else console.log(`# the stills are kept in ${folder}`);
  });
  let nativeHour = drawNatively(folder);
  const browser = await Browser.launch({ width, height });
  t.after(() => browser.close());
  await browser.open(pathToFileURL(stillsPage).href);
  const count = await browser.evaluate("Module._stillCount()");
  assert.ok(count > 0, "the page drew no stills");
  // The ball's highlight goes by the hour: both sides draw in the same one.
  const pageHour = await browser.evaluate("Module._stillHour()");
  if (pageHour != nativeHour) nativeHour = drawNatively(folder);
  assert.equal(pageHour, nativeHour, "an hour passed between the two drawings twice");

  let last = null;
  for (let i = 0; i < count; ++i) {
    const name = await browser.evaluate(`Module.UTF8ToString(Module._stillName(${i}))`);
    const data = await browser.evaluate(`(() => {
      const at = Module._stillPixels(${i}), pixels = Module.HEAPU8.subarray(at, at + ${width * height * 3});
      let text = "";
      for (let k = 0; k < pixels.length; k += 8192) text += String.fromCharCode.apply(null, pixels.subarray(k, k + 8192));
      return btoa(text);
    })()`);
    const page = Buffer.from(data, "base64");
    last = page;
    writeFileSync(join(folder, `${name}-page.ppm`), Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), page]));
    const native = readFileSync(join(folder, `${name}.ppm`)).subarray(-width * height * 3);
    const { same, close, far } = compare(page, native);
    const summary = `${name}: ${(100 * same).toFixed(2)} % the same, ${(100 * close).toFixed(2)} % within one step, ` +
                    `${far} pixels more than 24 off`;
    console.log(`# ${summary}`);
    assert.ok(close >= 0.999, summary);
    assert.ok(far <= 0.001 * width * height, summary);
    if (beforeTheReveal.has(name)) assert.ok(same >= 0.999, summary);
  }
  // The canvas shows the last still once the browser has drawn the page after the program's start.
  await waitFor("the screenshot to show the last still", async () => {
    const shot = decodePng(await browser.screenshot());
    return shot.width == width && shot.height == height && compare(shot.rgb, last).same == 1;
  });
  passed = true;
});
