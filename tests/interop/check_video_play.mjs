// Plays video movies in the Ruffle player (Debian's Chromium, headless) and
// checks that the stage shows the video's picture: the screenshot must be
// close to one of the frames ffmpeg decodes from the FLV (mean difference
// per colour channel), and Ruffle must log no error or warning.
//
// usage: node check_video_play.mjs PLAY_JSON   (written by check_video_movies.py)
import { readFileSync } from "node:fs";
import { basename } from "node:path";
import { decodePng } from "./png.mjs";
import { launchBrowser, startPlayerServer, waitForMovie, watchConsole } from "./browser.mjs";

const movies = JSON.parse(readFileSync(process.argv[2], "utf8"));
const server = await startPlayerServer((name) => {
  const movie = movies.find((m) => basename(m.movie) === name);
  return movie && { path: movie.movie, width: movie.width, height: movie.height };
});

// Mean absolute difference per channel between two images of one size.
function difference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let sum = 0;
  for (let i = 0; i < a.pixels.length; i += 4) {
    for (let c = 0; c < 3; c++) sum += Math.abs(a.pixels[i + c] - b.pixels[i + c]);
  }
  return sum / (a.width * a.height * 3);
}

const limit = 10;
let failures = 0;
const browser = await launchBrowser();
try {
  for (const movie of movies) {
    const name = basename(movie.movie);
    const frames = movie.frames.map((file) => decodePng(readFileSync(file)));
    const page = await browser.context.newPage();
    const log = watchConsole(page);
    await page.goto(server.pageUrl(name));
    try {
      await waitForMovie(page);
    } catch {
      log.problems.push("the player did not load the movie");
    }
    // Looked at until it shows a frame, up to 30 s: a busy machine decodes
    // the first frames late.
    let shot, best;
    for (const end = Date.now() + 30000; ; await page.waitForTimeout(500)) {
      shot = decodePng(await page.screenshot({ clip: { x: 0, y: 0, width: movie.width, height: movie.height } }));
      best = Math.min(...frames.map((frame) => difference(shot, frame)));
      if (best <= limit || Date.now() > end) break;
    }
    // A blank stage, to show what the measure makes of no picture at all.
    const blank = { ...shot, pixels: Buffer.alloc(shot.pixels.length, 0x88) };
    const none = Math.min(...frames.map((frame) => difference(blank, frame)));
    if (!(best <= limit)) {
      failures++;
      console.error(`FAIL ${name}: the stage differs from every video frame by ${best.toFixed(1)} (limit ${limit})`);
    } else if (log.problems.length) {
      failures++;
      console.error(`FAIL ${name}: Ruffle logged\n  ${log.problems.join("\n  ")}`);
    } else {
      console.log(`${name}: the stage shows a video frame (difference ${best.toFixed(1)}; a blank stage: ${none.toFixed(1)})`);
    }
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);
