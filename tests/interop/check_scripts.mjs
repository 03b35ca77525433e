// Checks the movies make_scripts wrote:
// - avm1-parser reads each DoAction (its bytes from swf-parser) into exactly
//   the actions `marblewick dump --json` shows, and dump shows the actions
//   the scripts were built with;
// - the Ruffle player runs them: its log (logLevel "info") carries exactly
//   the expected trace lines, in order, and no error or warning;
// - a text field whose variable a script sets shows ink.
//
// usage: node check_scripts.mjs SCRIPT_DIR MARBLEWICK_BINARY
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { parseSwf } from "swf-parser";
import { TagType } from "swf-types";
import { Avm1Parser } from "avm1-parser";
import { ActionType } from "avm1-types/action-type";
import { PushValueType } from "avm1-types/push-value-type";
import { CatchTargetType } from "avm1-types/catch-targets/_type";
import { GetUrl2Method } from "avm1-types/get-url2-method";
import { launchBrowser, startPlayerServer, waitForMovie, watchConsole } from "./browser.mjs";
import { decodePng, inkBox } from "./png.mjs";

const [dir, marblewick] = process.argv.slice(2);
const movies = JSON.parse(readFileSync(join(dir, "expected.json"), "utf8"));

let failures = 0;
function fail(text) {
  failures++;
  console.error("FAIL " + text);
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// --- avm1-parser against dump ---------------------------------------------------------

function parseActions(bytes) {
  const parser = new Avm1Parser(bytes);
  const actions = [];
  for (;;) {
    const action = parser.readNext();
    if (action.action === ActionType.End) return actions;
    actions.push(action);
  }
}

// Our dump's action in avm1-parser's form.
const pushValue = (v) => {
  switch (v.ValueType) {
    case 0: return { type: PushValueType.String, value: v.Value };
    case 1: return { type: PushValueType.Float32, value: v.Value };
    case 2: return { type: PushValueType.Null };
    case 3: return { type: PushValueType.Undefined };
    case 4: return { type: PushValueType.Register, value: v.Value };
    case 5: return { type: PushValueType.Boolean, value: v.Value };
    case 6: return { type: PushValueType.Float64, value: v.Value };
    case 7: return { type: PushValueType.Sint32, value: v.Value };
    default: return { type: PushValueType.Constant, value: v.Value };
  }
};

const nameOf = { GoToLabel: "GotoLabel", GetURL2: "GetUrl2", MBStringLength: "MbStringLength",
                 MBStringExtract: "MbStringExtract", MBCharToAscii: "MbCharToAscii", MBAsciiToChar: "MbAsciiToChar" };

function asAvm1(a) {
  const action = ActionType[nameOf[a.ActionName] || a.ActionName];
  switch (a.ActionName) {
    case "Push": return { action, values: a.Values.map(pushValue) };
    case "Jump": case "If": return { action, offset: a.BranchOffset };
    case "ConstantPool": return { action, pool: a.Constants };
    case "DefineFunction": return { action, name: a.FunctionName, parameters: a.Params, bodySize: a.CodeSize };
    case "DefineFunction2": return {
      action, name: a.FunctionName, preloadParent: a.PreloadParent, preloadRoot: a.PreloadRoot,
      suppressSuper: a.SuppressSuper, preloadSuper: a.PreloadSuper, suppressArguments: a.SuppressArguments,
      preloadArguments: a.PreloadArguments, suppressThis: a.SuppressThis, preloadThis: a.PreloadThis,
      preloadGlobal: a.PreloadGlobal, registerCount: a.RegisterCount,
      parameters: a.Parameters.map((p) => ({ register: p.Register, name: p.ParamName })), bodySize: a.CodeSize };
    case "With": return { action, size: a.Size };
    case "Try": {
      const target = a.CatchInRegister ? { type: CatchTargetType.Register, target: a.CatchRegister }
                                        : { type: CatchTargetType.Variable, target: a.CatchName };
      return { action, try: a.TrySize, catch: a.CatchBlock ? { target, size: a.CatchSize } : undefined,
               finally: a.FinallyBlock ? a.FinallySize : undefined };
    }
    case "StoreRegister": return { action, register: a.Register };
    case "GotoFrame": return { action, frame: a.Frame };
    case "GotoFrame2": return { action, play: a.Play, sceneBias: a.SceneBiasFlag ? a.SceneBias : 0 };
    case "GoToLabel": return { action, label: a.Label };
    case "SetTarget": return { action, targetName: a.TargetName };
    case "GetUrl": return { action, url: a.URL, target: a.Target };
    case "GetURL2": return { action, method: [GetUrl2Method.None, GetUrl2Method.Get, GetUrl2Method.Post][a.SendVarsMethod],
                             loadTarget: a.LoadTarget, loadVariables: a.LoadVariables };
    case "WaitForFrame": return { action, frame: a.Frame, skip: a.SkipCount };
    case "WaitForFrame2": return { action, skip: a.SkipCount };
    default: return { action };
  }
}

// Drops the keys whose value is undefined, as JSON does.
const plain = (value) => JSON.parse(JSON.stringify(value));

for (const movie of movies) {
  const path = join(dir, movie.file);
  const swf = parseSwf(readFileSync(path));
  if (swf.header.swfVersion !== movie.version) fail(`${movie.file}: swf-parser reads version ${swf.header.swfVersion}`);
  const theirs = swf.tags.filter((t) => t.type === TagType.DoAction).map((t) => parseActions(t.actions));
  const dump = JSON.parse(execFileSync(marblewick, ["dump", "--json", path], { encoding: "utf8" }));
  const ours = dump.Tags.filter((t) => t.TagName === "DoAction")
    .map((t) => t.Actions.filter((a) => a.ActionName !== "OffsetMarker"));
  if (theirs.length !== movie.scripts.length || ours.length !== movie.scripts.length) {
    fail(`${movie.file}: ${theirs.length} scripts in swf-parser, ${ours.length} in dump, ${movie.scripts.length} built`);
    continue;
  }
  for (let s = 0; s < ours.length; s++) {
    if (theirs[s].length !== ours[s].length || ours[s].length !== movie.scripts[s].length) {
      fail(`${movie.file}: ${theirs[s].length} actions in avm1-parser, ${ours[s].length} in dump, ${movie.scripts[s].length} built`);
      continue;
    }
    for (let i = 0; i < ours[s].length; i++) {
      const mine = plain(asAvm1(ours[s][i]));
      const parsed = plain(theirs[s][i]);
      if (!same(mine, parsed)) fail(`${movie.file}: action ${i}: dump ${JSON.stringify(mine)}, avm1-parser ${JSON.stringify(parsed)}`);
      for (const [key, value] of Object.entries(movie.scripts[s][i])) {
        if (!same(ours[s][i][key], value)) {
          fail(`${movie.file}: action ${i} ${key}: dump ${JSON.stringify(ours[s][i][key])}, built ${JSON.stringify(value)}`);
        }
      }
    }
    console.log(`${movie.file}: script ${s}: ${ours[s].length} actions agree in avm1-parser, dump and the build`);
  }
}

// --- Ruffle ------------------------------------------------------------------------------

const server = await startPlayerServer((name) => {
  const movie = movies.find((m) => m.file === name);
  return movie && { path: join(dir, movie.file), width: 550, height: 400 };
});

const browser = await launchBrowser();
try {
  for (const movie of movies) {
    const page = await browser.context.newPage();
    const log = watchConsole(page);
    await page.goto(server.pageUrl(movie.file));
    try {
      await waitForMovie(page);
    } catch {
      log.problems.push("the player did not load the movie");
    }
    // Until every line is traced, however late a busy machine runs the
    // frames, up to a minute.
    for (const end = Date.now() + 60000; Date.now() < end && log.traces.length < movie.traces.length;) {
      await page.waitForTimeout(250);
    }
    if (!same(log.traces, movie.traces)) fail(`${movie.file}: Ruffle traced ${JSON.stringify(log.traces)}, expected ${JSON.stringify(movie.traces)}`);
    if (log.problems.length) fail(`${movie.file}: Ruffle logged ${JSON.stringify(log.problems)}`);
    let ink = "";
    if (movie.inkInside) {
      const image = decodePng(await page.screenshot({ clip: { x: 0, y: 0, width: 550, height: 400 } }));
      const { count } = inkBox(image, movie.inkInside);
      if (count < 200) fail(`${movie.file}: ${count} ink pixels in the text field, expected the text the script set`);
      ink = `, ${count} ink pixels in the text field`;
    }
    console.log(`${movie.file}: Ruffle traced ${log.traces.length} lines${ink}`);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);
