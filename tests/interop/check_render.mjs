// Plays movies in the Ruffle player (Debian's Chromium, headless) and checks
// what a person sees: glyph ink where the text is and none elsewhere, the
// ink's extent, and the background.
//
// usage: node check_render.mjs MOVIE_DIR   (reads MOVIE_DIR/render.json)
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { decodePng, inkBox, pixelAt } from "./png.mjs";
import { launchBrowser, startPlayerServer, waitForMovie } from "./browser.mjs";

const dir = process.argv[2];
const cases = JSON.parse(readFileSync(join(dir, "render.json"), "utf8"));

const server = await startPlayerServer((name) => {
  const movie = cases.find((c) => c.file === name);
  return movie && { path: join(dir, movie.file), width: movie.width, height: movie.height };
});

let failures = 0;
function fail(text) {
  failures++;
  console.error("FAIL " + text);
}

const browser = await launchBrowser();
try {
  for (const movie of cases) {
    const page = await browser.context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.goto(server.pageUrl(movie.file));
    try {
      await waitForMovie(page);
    } catch (error) {
      fail(`${movie.file}: the player did not load the movie (${errors.join("; ")})`);
      await page.close();
      continue;
    }
    const png = await page.screenshot({ clip: { x: 0, y: 0, width: movie.width, height: movie.height } });
    writeFileSync(join(dir, movie.file.replace(/\.swf$/, ".png")), png);
    const image = decodePng(png);
    const whole = { left: 0, top: 0, right: image.width, bottom: image.height };
    for (const check of movie.checks) {
      if (check.kind === "inkInside") {
        const { count } = inkBox(image, check.region);
        if (count < check.minPixels) fail(`${movie.file}: ${count} ink pixels inside ${JSON.stringify(check.region)}, expected at least ${check.minPixels}`);
      } else if (check.kind === "noInkOutside") {
        const inside = inkBox(image, check.region).count;
        const all = inkBox(image, whole).count;
        if (all !== inside) fail(`${movie.file}: ${all - inside} ink pixels outside ${JSON.stringify(check.region)}`);
      } else if (check.kind === "inkBox") {
        const { box } = inkBox(image, whole);
        const e = check.expected;
        if (!box) {
          fail(`${movie.file}: no ink at all`);
        } else {
          for (const side of ["left", "top", "right", "bottom"]) {
            if (Math.abs(box[side] - e[side]) > check.tolerance) {
              fail(`${movie.file}: ink ${side} at ${box[side]}, FreeType draws it at ${e[side]} (box ${JSON.stringify(box)})`);
            }
          }
        }
      } else if (check.kind === "background") {
        const rgb = pixelAt(image, check.x, check.y);
        if (rgb.some((v, i) => Math.abs(v - check.rgb[i]) > check.tolerance)) {
          fail(`${movie.file}: background ${rgb} at ${check.x},${check.y}, expected ${check.rgb}`);
        }
      }
    }
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`${cases.length} movies rendered in Ruffle, ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
