// Plays movies in the Ruffle player (Debian's Chromium, headless) and checks
// what a person sees: glyph ink where the text is and none elsewhere, the
// ink's extent, the background, colours at points, whole pictures against a
// reference, and colours that change over time.
//
// usage: node check_render.mjs MOVIE_DIR   (reads MOVIE_DIR/render.json)
//
// Check kinds besides the ink checks:
//   {kind: "colorAt", x, y, rgb, tolerance}
//   {kind: "picture", reference: FILE (raw RGB rows, in MOVIE_DIR), maxDiff | meanDiff}
//   {kind: "animates", x, y, colors: [rgb...], tolerance, durationMs}: every
//     colour shows at the point (watched for durationMs, and on to 30 s while
//     one is missing: a busy machine plays late)
//   {kind: "traces", lines: [...]}: the player's AVM1 trace lines, in order,
//     with no error or warning logged
//   {kind: "interact", steps: [...]}: a person at the mouse and keyboard, step
//     by step: {move: [x, y]}, {down: true}, {up: true}, {key: NAME} (as
//     Playwright names keys), {expect: a colorAt check} (waited for, up to
//     30 s), {traces: [...]} (every trace line so far, waited for)
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { decodePng, inkBox, pixelAt } from "./png.mjs";
import { dismissAccelerationNotice, launchBrowser, startPlayerServer, waitForMovie, watchConsole } from "./browser.mjs";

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

// The failures of the checks of one picture of the stage.
function stillProblems(movie, image) {
  const problems = [];
  const note = (text) => problems.push(text);
  const whole = { left: 0, top: 0, right: image.width, bottom: image.height };
  for (const check of movie.checks) {
    if (check.kind === "inkInside") {
      const { count } = inkBox(image, check.region);
      if (count < check.minPixels) note(`${movie.file}: ${count} ink pixels inside ${JSON.stringify(check.region)}, expected at least ${check.minPixels}`);
    } else if (check.kind === "noInkOutside") {
      const inside = inkBox(image, check.region).count;
      const all = inkBox(image, whole).count;
      if (all !== inside) note(`${movie.file}: ${all - inside} ink pixels outside ${JSON.stringify(check.region)}`);
    } else if (check.kind === "inkBox") {
      const { box } = inkBox(image, whole);
      const e = check.expected;
      if (!box) {
        note(`${movie.file}: no ink at all`);
      } else {
        for (const side of ["left", "top", "right", "bottom"]) {
          if (Math.abs(box[side] - e[side]) > check.tolerance) {
            note(`${movie.file}: ink ${side} at ${box[side]}, FreeType draws it at ${e[side]} (box ${JSON.stringify(box)})`);
          }
        }
      }
    } else if (check.kind === "colorAt") {
      const rgb = pixelAt(image, check.x, check.y);
      if (rgb.some((v, i) => Math.abs(v - check.rgb[i]) > check.tolerance)) {
        note(`${movie.file}: colour ${rgb} at ${check.x},${check.y}, expected ${check.rgb} (${check.what || ""})`);
      }
    } else if (check.kind === "picture") {
      const reference = readFileSync(join(dir, check.reference));
      let worst = 0, total = 0, worstAt = null;
      for (let y = 0; y < movie.height; y++) {
        for (let x = 0; x < movie.width; x++) {
          const o = (y * image.width + x) * 4, r = (y * movie.width + x) * 3;
          for (let c = 0; c < 3; c++) {
            const d = Math.abs(image.pixels[o + c] - reference[r + c]);
            total += d;
            if (d > worst) worst = d, worstAt = [x, y, c, image.pixels[o + c], reference[r + c]];
          }
        }
      }
      const mean = total / (movie.width * movie.height * 3);
      if (check.maxDiff !== undefined && worst > check.maxDiff) {
        note(`${movie.file}: a channel differs by ${worst} from the picture (x, y, channel, shown, expected: ${worstAt}); at most ${check.maxDiff} allowed`);
      }
      if (check.meanDiff !== undefined && mean > check.meanDiff) {
        note(`${movie.file}: channels differ by ${mean.toFixed(2)} on average from the picture; at most ${check.meanDiff} allowed`);
      }
    } else if (check.kind === "background") {
      const rgb = pixelAt(image, check.x, check.y);
      if (rgb.some((v, i) => Math.abs(v - check.rgb[i]) > check.tolerance)) {
        note(`${movie.file}: background ${rgb} at ${check.x},${check.y}, expected ${check.rgb}`);
      }
    }
  }
  return problems;
}

const browser = await launchBrowser();
try {
  for (const movie of cases) {
    const page = await browser.context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    const log = watchConsole(page);
    await page.goto(server.pageUrl(movie.file));
    try {
      await waitForMovie(page);
    } catch (error) {
      fail(`${movie.file}: the player did not load the movie (${errors.join("; ")})`);
      await page.close();
      continue;
    }
    // What the stage shows, checked until it passes or a deadline: a busy
    // machine draws the first frames late, which says nothing of the movie.
    let problems = [];
    for (const deadline = Date.now() + 30000; ; await page.waitForTimeout(500)) {
      const png = await page.screenshot({ clip: { x: 0, y: 0, width: movie.width, height: movie.height } });
      writeFileSync(join(dir, movie.file.replace(/\.swf$/, ".shown.png")), png);
      problems = stillProblems(movie, decodePng(png));
      if (!problems.length || Date.now() > deadline) break;
    }
    problems.forEach(fail);
    for (const check of movie.checks) {
      if (check.kind === "animates") {
        const seen = check.colors.map(() => false);
        const shown = new Set();
        // Watched for the time given, or longer while colours are missing: a
        // busy machine plays late.
        for (const end = Date.now() + Math.max(check.durationMs, 30000); Date.now() < end && seen.includes(false);) {
          const shot = decodePng(await page.screenshot({ clip: { x: check.x, y: check.y, width: 1, height: 1 } }));
          const rgb = pixelAt(shot, 0, 0);
          shown.add(rgb.join(","));
          check.colors.forEach((c, i) => {
            if (c.every((v, k) => Math.abs(v - rgb[k]) <= check.tolerance)) seen[i] = true;
          });
          await page.waitForTimeout(100);
        }
        if (seen.includes(false)) {
          fail(`${movie.file}: at ${check.x},${check.y} the colours ${JSON.stringify(check.colors.filter((c, i) => !seen[i]))} never showed (shown: ${[...shown].join(" ")})`);
        }
      } else if (check.kind === "interact") {
        await dismissAccelerationNotice(page);
        for (const step of check.steps) {
          if (step.move) {
            await page.mouse.move(step.move[0], step.move[1]);
          } else if (step.down) {
            await page.mouse.down();
          } else if (step.up) {
            await page.mouse.up();
          } else if (step.key) {
            await page.keyboard.press(step.key);
          } else if (step.expect) {
            const e = step.expect;
            let rgb;
            for (const end = Date.now() + 30000; ; await page.waitForTimeout(100)) {
              rgb = pixelAt(decodePng(await page.screenshot({ clip: { x: e.x, y: e.y, width: 1, height: 1 } })), 0, 0);
              if (rgb.every((v, i) => Math.abs(v - e.rgb[i]) <= e.tolerance) || Date.now() > end) break;
            }
            if (rgb.some((v, i) => Math.abs(v - e.rgb[i]) > e.tolerance)) {
              fail(`${movie.file}: colour ${rgb} at ${e.x},${e.y}, expected ${e.rgb} (${e.what})`);
              break;
            }
          } else if (step.traces) {
            for (const end = Date.now() + 60000; Date.now() < end && log.traces.length < step.traces.length;) {
              await page.waitForTimeout(100);
            }
            if (JSON.stringify(log.traces) !== JSON.stringify(step.traces)) {
              fail(`${movie.file}: Ruffle traced ${JSON.stringify(log.traces)}, expected ${JSON.stringify(step.traces)}`);
              break;
            }
          }
        }
        if (log.problems.length) fail(`${movie.file}: Ruffle logged ${JSON.stringify(log.problems)}`);
      } else if (check.kind === "traces") {
        for (const end = Date.now() + 60000; Date.now() < end && log.traces.length < check.lines.length;) {
          await page.waitForTimeout(250);
        }
        if (JSON.stringify(log.traces) !== JSON.stringify(check.lines)) {
          fail(`${movie.file}: Ruffle traced ${JSON.stringify(log.traces)}, expected ${JSON.stringify(check.lines)}`);
        }
        if (log.problems.length) fail(`${movie.file}: Ruffle logged ${JSON.stringify(log.problems)}`);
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
