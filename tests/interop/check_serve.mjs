// Opens the page of `marblewick serve` in headless Chromium, clicks
// "Load Unicode" and checks what the Ruffle player shows: glyph ink inside the
// text field and none outside it, on the system window colour. The movie
// itself is checked with swf-parser against the input text.
//
// usage: node check_serve.mjs MARBLEWICK_BINARY INPUT_FILE WORK_DIR
import { readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { parseSwf } from "swf-parser";
import { TagType } from "swf-types";
import { decodePng, inkBox, pixelAt } from "./png.mjs";
import { launchBrowser, waitForMovie } from "./browser.mjs";
import { startServe } from "./serve_process.mjs";

const [marblewick, inputFile, work] = process.argv.slice(2);
mkdirSync(work, { recursive: true });
let failures = 0;
function check(what, ok, detail = "") {
  if (!ok) {
    failures++;
    console.error(`FAIL ${what} ${detail}`);
  }
}

function startServer(input) {
  return startServe(marblewick, ["--input", input], { cwd: work });
}

// The input as the demo reads it: UTF-16 LE after a two-byte mark.
const bytes = readFileSync(inputFile);
let text = "";
for (let i = 2; i + 1 < bytes.length; i += 2) text += String.fromCharCode(bytes[i] | (bytes[i + 1] << 8));

const browser = await launchBrowser();
const good = await startServer(inputFile);
try {
  const page = await browser.context.newPage();
  await page.goto(good.url);
  check("title", (await page.title()) === "Marblewick");
  check("caption", (await page.textContent("#caption")) === "Marblewick");
  check("button caption", (await page.textContent("#load")) === "Load Unicode");
  const client = await page.locator("#client").boundingBox();
  const playerArea = await page.locator("#player").boundingBox();
  const button = await page.locator("#load").boundingBox();
  const at = (box) => [box.x - client.x, box.y - client.y, box.width, box.height];
  check("client area", client.width === 511 && client.height === 290, JSON.stringify(client));
  check("player area", JSON.stringify(at(playerArea)) === JSON.stringify([5, 5, 500, 250]), JSON.stringify(at(playerArea)));
  check("button place", JSON.stringify(at(button)) === JSON.stringify([197, 259, 116, 26]), JSON.stringify(at(button)));

  // The cursor while the server builds the movie.
  let cursorWhileBuilding = "";
  await page.route("**/load", async (route) => {
    cursorWhileBuilding = await page.evaluate(() => document.body.style.cursor);
    await route.continue();
  });
  await page.click("#load");
  await waitForMovie(page);
  check("busy cursor while building", cursorWhileBuilding === "wait", cursorWhileBuilding);
  check("cursor afterwards", (await page.evaluate(() => document.body.style.cursor)) === "");

  const windowColour = await page.evaluate(() => getComputedStyle(document.getElementById("window-colour")).backgroundColor);
  const rgb = windowColour.match(/\d+/g).slice(0, 3).map(Number);
  // The field: (10, 10)-(490, 240) pixels, with its border on the edges.
  const field = { left: 9, top: 9, right: 491, bottom: 241 };
  const inner = { left: 12, top: 12, right: 488, bottom: 238 };
  // Looked at until the text shows, up to 30 s: a busy machine draws late.
  let image;
  for (const end = Date.now() + 30000; ; await page.waitForTimeout(500)) {
    const png = await page.screenshot({ clip: { x: playerArea.x, y: playerArea.y, width: 500, height: 250 } });
    writeFileSync(join(work, "serve.png"), png);
    image = decodePng(png);
    if (inkBox(image, inner).count > 1500 || Date.now() > end) break;
  }
  const all = inkBox(image, { left: 0, top: 0, right: 500, bottom: 250 });
  check("glyph ink inside the field", inkBox(image, inner).count > 1500, String(inkBox(image, inner).count));
  check("no ink outside the field", all.count === inkBox(image, field).count,
        `${all.count - inkBox(image, field).count} pixels outside`);
  for (const [x, y] of [[2, 2], [497, 2], [2, 247], [497, 247]]) {
    const pixel = pixelAt(image, x, y);
    check(`background at ${x},${y}`, pixel.every((v, i) => Math.abs(v - rgb[i]) <= 8), `${pixel} vs ${rgb}`);
  }

  // The movie the page played.
  const response = await page.request.get(good.url + "movie/UnicodeDemo.swf");
  const movie = parseSwf(new Uint8Array(await response.body()));
  const types = movie.tags.map((t) => TagType[t.type]);
  check("body order", JSON.stringify(types) === JSON.stringify(["DefineFont", "DefineDynamicText", "PlaceObject", "ShowFrame"]),
        JSON.stringify(types));
  check("version", movie.header.swfVersion === 6);
  const font = movie.tags[0];
  // The font receives the text twice: as UTF-16 and in its 8-bit form, where
  // a character outside Windows-1252 becomes "?".
  const units = [...text].map((c) => c.charCodeAt(0));
  const cp1252 = (u) => u < 0x80 || (u >= 0xA0 && u <= 0xFF) ||
    [0x20AC, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021, 0x2C6, 0x2030, 0x160, 0x2039, 0x152, 0x17D,
     0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x2DC, 0x2122, 0x161, 0x203A, 0x153, 0x17E, 0x178,
     0x81, 0x8D, 0x8F, 0x90, 0x9D].includes(u);
  if (units.some((u) => !cp1252(u))) units.push(0x3F);
  const distinct = [...new Set(units)].sort((a, b) => a - b);
  check("one glyph per distinct character, codes ascending", JSON.stringify(font.codeUnits) === JSON.stringify(distinct),
        `${font.codeUnits.length} codes, ${distinct.length} characters`);
  check("glyph count", font.glyphs.length === distinct.length);
  check("initial text equals the input", movie.tags[1].text === text);
  await page.close();
} catch (error) {
  check("serve page", false, String(error));
} finally {
  good.child.kill();
}

// A missing input: the error shows on the page.
const broken = await startServer(join(work, "no-such-input.txt"));
try {
  const page = await browser.context.newPage();
  await page.goto(broken.url);
  await page.click("#load");
  await page.waitForFunction(() => document.getElementById("status").className === "error", null, { timeout: 20000 });
  const message = await page.textContent("#status");
  check("error on the page", /no-such-input/.test(message), message);
  await page.close();
} catch (error) {
  check("serve error page", false, String(error));
} finally {
  broken.child.kill();
  await browser.close();
}
console.log(`serve page checked, ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
