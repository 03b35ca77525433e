// Compiles the ActionScript programs of a folder with `marblewick script` at
// each version a program names, and checks the movies:
// - avm1-parser reads each frame script to its End with no byte left over;
// - the Ruffle player (logLevel "info") traces exactly what the program
//   prints under Node with a trace that writes values as Flash does (numbers
//   to 15 significant digits), or, for a program with "// expect:" lines,
//   exactly those lines; and it logs no error or warning;
// - the same program in an LZMA-compressed movie traces the same.
//
// A program starts with "// versions: 6 7 8" (the versions to compile for).
//
// usage: node check_compiled_scripts.mjs PROGRAM_DIR WORK_DIR MARBLEWICK_BINARY
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import { basename, join } from "node:path";
import { parseSwf } from "swf-parser";
import { TagType } from "swf-types";
import { Avm1Parser } from "avm1-parser";
import { ActionType } from "avm1-types/action-type";
import { launchBrowser, startPlayerServer, waitForMovie, watchConsole } from "./browser.mjs";

const [programDir, workDir, marblewick] = process.argv.slice(2);
mkdirSync(workDir, { recursive: true });

let failures = 0;
function fail(text) {
  failures++;
  console.error("FAIL " + text);
}

// A value as Flash's trace writes it.
function flashText(value) {
  if (typeof value === "number") {
    if (Number.isNaN(value)) return "NaN";
    if (!Number.isFinite(value)) return value > 0 ? "Infinity" : "-Infinity";
    return String(Number(value.toPrecision(15)));
  }
  if (Array.isArray(value)) return value.map(flashText).join(",");
  if (value === undefined) return "undefined";
  if (value === null) return "null";
  return String(value);
}

function nodeTraces(source) {
  const lines = [];
  new Function("trace", source)((value) => lines.push(flashText(value)));
  return lines;
}

const movies = [];
for (const file of readdirSync(programDir).filter((f) => f.endsWith(".as")).sort()) {
  const source = readFileSync(join(programDir, file), "utf8");
  const versions = (/^\/\/ versions: (.*)$/m.exec(source) || [, "8"])[1].trim().split(/\s+/).map(Number);
  const expect = [...source.matchAll(/^\/\/ expect: (.*)$/gm)].map((m) => m[1]);
  let expected;
  try {
    expected = expect.length ? expect : nodeTraces(source);
  } catch (error) {
    fail(`${file}: Node cannot run it: ${error}`);
    continue;
  }
  for (const version of versions) {
    const movie = join(workDir, `${basename(file, ".as")}-v${version}.swf`);
    try {
      execFileSync(marblewick, ["script", join(programDir, file), "--output", movie, "--swf-version", String(version),
                                "--plain"], { stdio: ["ignore", "ignore", "pipe"] });
    } catch (error) {
      fail(`${file} at version ${version}: ${String(error.stderr || error).trim()}`);
      continue;
    }
    // avm1-parser reads the script to its End, and the End is the last byte.
    const swf = parseSwf(new Uint8Array(readFileSync(movie)));
    const doAction = swf.tags.find((t) => t.type === TagType.DoAction);
    const bytes = doAction.actions;
    const parser = new Avm1Parser(bytes);
    let count = 0;
    for (;;) {
      const action = parser.readNext();
      if (action.action === ActionType.End) break;
      if (action.action === ActionType.Raw) fail(`${basename(movie)}: avm1-parser reads a raw action ${action.code}`);
      count++;
    }
    if (parser.getBytePos() !== bytes.length) {
      fail(`${basename(movie)}: avm1-parser stops at byte ${parser.getBytePos()} of ${bytes.length}`);
    }
    movies.push({ name: basename(movie), path: movie, expected, count });
  }
  // The same program in an LZMA-compressed movie ("ZWS", version 13) traces
  // the same lines.
  const lzma = join(workDir, `${basename(file, ".as")}-lzma.swf`);
  try {
    execFileSync(marblewick, ["script", join(programDir, file), "--output", lzma, "--swf-version",
                              String(versions[versions.length - 1]), "--lzma"], { stdio: ["ignore", "ignore", "pipe"] });
    const head = readFileSync(lzma).subarray(0, 4);
    if (head.toString("latin1", 0, 3) !== "ZWS" || head[3] !== 13) fail(`${basename(lzma)}: not a version-13 ZWS file`);
    movies.push({ name: basename(lzma), path: lzma, expected, count: "(LZMA)" });
  } catch (error) {
    fail(`${file} with --lzma: ${String(error.stderr || error).trim()}`);
  }
}

const server = await startPlayerServer((name) => {
  const movie = movies.find((m) => m.name === name);
  return movie && { path: movie.path, width: 550, height: 400 };
});
const browser = await launchBrowser();
try {
  for (const movie of movies) {
    const page = await browser.context.newPage();
    const log = watchConsole(page);
    await page.goto(server.pageUrl(movie.name));
    try {
      await waitForMovie(page);
    } catch {
      log.problems.push("the player did not load the movie");
    }
    // Until every line is traced, however late a busy machine runs, up to a
    // minute; then a moment for lines that should not come.
    for (const end = Date.now() + 60000; Date.now() < end && log.traces.length < movie.expected.length;) {
      await page.waitForTimeout(250);
    }
    await page.waitForTimeout(250);
    if (JSON.stringify(log.traces) !== JSON.stringify(movie.expected)) {
      const at = movie.expected.findIndex((line, i) => log.traces[i] !== line);
      fail(`${movie.name}: Ruffle traced ${log.traces.length} lines, expected ${movie.expected.length}; ` +
           `first difference at line ${at + 1}: ${JSON.stringify(log.traces[at])}, expected ${JSON.stringify(movie.expected[at])}`);
    } else if (log.problems.length) {
      fail(`${movie.name}: Ruffle logged ${JSON.stringify(log.problems)}`);
    } else {
      console.log(`${movie.name}: ${movie.count} actions, Ruffle traced the ${movie.expected.length} lines expected`);
    }
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`${movies.length} compiled movies checked, ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
