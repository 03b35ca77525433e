// Plays sound movies in the Ruffle player (Debian's Chromium, headless) with
// Ruffle's log at "info" and fails on any error or warning it logs (but for
// those that only say the player ran late, see browser.mjs), or when a movie
// does not load.
//
// usage: node check_sound_play.mjs MOVIE.swf...
import { basename } from "node:path";
import { launchBrowser, startPlayerServer, waitForMovie, watchConsole } from "./browser.mjs";

const movies = new Map(process.argv.slice(2).map((path) => [basename(path), { path, width: 550, height: 400 }]));
const server = await startPlayerServer((name) => movies.get(name));

let failures = 0;
const browser = await launchBrowser();
try {
  for (const name of movies.keys()) {
    const page = await browser.context.newPage();
    const log = watchConsole(page);
    await page.goto(server.pageUrl(name));
    try {
      await waitForMovie(page);
      await page.waitForTimeout(1500);  // a good part of the sound
    } catch {
      log.problems.push("the player did not load the movie");
    }
    if (log.problems.length) {
      failures++;
      console.error(`FAIL ${name}:\n  ${log.problems.join("\n  ")}`);
    } else {
      const late = log.late.length ? ` (${log.late.length} warnings of a player running late)` : "";
      console.log(`${name}: played, ${log.lines} log lines, no error${late}`);
    }
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);
