// Hand-written JSON documents built by `marblewick build`, then read by
// independent tools: swf-parser must read the fields each document gives,
// avm1-parser the script's actions with branches landing where its labels
// stand, and ffmpeg must decode the sound's samples as given. Writes the
// movies and a render.json for check_render.mjs (what Ruffle must show and
// trace) into OUT_DIR.
//
// usage: node check_build_documents.mjs MARBLEWICK DOCUMENT_DIR OUT_DIR
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { parseSwf } from "swf-parser";
import { TagType } from "swf-types";
import { Avm1Parser } from "avm1-parser";
import { ActionType } from "avm1-types/action-type";

const [marblewick, docDir, outDir] = process.argv.slice(2);
mkdirSync(outDir, { recursive: true });

let failures = 0;
function check(what, actual, expected) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) {
    failures++;
    console.error(`FAIL ${what}: got ${a.slice(0, 300)}, expected ${e.slice(0, 300)}`);
  }
}

const rect = (r) => ({ xMin: r.Xmin, xMax: r.Xmax, yMin: r.Ymin, yMax: r.Ymax });
const rgba = (c) => ({ r: c.R, g: c.G, b: c.B, a: c.A });
const tagOf = (movie, name) => movie.tags.find((t) => TagType[t.type] === name);
const given = (doc, name) => doc.Tags.find((t) => t.TagName === name);

// The byte position of each action record, from the bytes themselves.
function recordPositions(bytes) {
  const positions = [];
  let at = 0;
  while (at < bytes.length && bytes[at] !== 0) {
    positions.push(at);
    at += bytes[at] >= 0x80 ? 3 + (bytes[at + 1] | (bytes[at + 2] << 8)) : 1;
  }
  return { positions, end: at };
}

// Each document, what swf-parser and the others must read from its movie.
const documents = {
  "shape.json": (doc, movie) => {
    const ours = given(doc, "DefineShape");
    const shape = tagOf(movie, "DefineShape");
    check("shape id", shape.id, ours.ShapeId);
    check("shape bounds", shape.bounds, rect(ours.ShapeBounds));
    check("shape fill", shape.shape.initialStyles.fill.map((f) => f.color), ours.FillStyles.map((f) => rgba(f.Color)));
    // swf-parser has no End record and folds the style change into a move.
    check("shape edges", shape.shape.records.filter((r) => r.type === 0).map((r) => [r.delta.x, r.delta.y]),
          ours.ShapeRecords.filter((r) => r.Kind === "StraightEdge").map((r) => [r.DeltaX, r.DeltaY]));
    check("placement", [tagOf(movie, "PlaceObject").depth, tagOf(movie, "PlaceObject").characterId], [1, 1]);
  },
  "text.json": (doc, movie) => {
    const font = given(doc, "DefineFont2");
    const parsedFont = tagOf(movie, "DefineFont");
    check("font id", parsedFont.id, font.FontID);
    check("font name", parsedFont.fontName, font.FontName);
    check("font codes", parsedFont.codeUnits, font.CodeTable);
    check("font glyphs", parsedFont.glyphs.length, font.GlyphShapeTable.length);
    const text = given(doc, "DefineText");
    const parsed = tagOf(movie, "DefineText");
    check("text id", parsed.id, text.CharacterID);
    check("text bounds", parsed.bounds, rect(text.TextBounds));
    const record = text.TextRecords[0];
    check("text record", [parsed.records[0].fontId, parsed.records[0].fontSize, parsed.records[0].offsetX,
                          parsed.records[0].offsetY, parsed.records[0].color],
          [record.FontID, record.TextHeight, record.XOffset, record.YOffset, rgba(record.TextColor)]);
    check("glyph entries", parsed.records[0].entries,
          record.GlyphEntries.map((e) => ({ index: e.GlyphIndex, advance: e.GlyphAdvance })));
  },
  "script.json": (doc, movie) => {
    const ours = given(doc, "DoAction").Actions;
    const bytes = tagOf(movie, "DoAction").actions;
    const parser = new Avm1Parser(bytes);
    const parsed = [];
    for (;;) {
      const action = parser.readNext();
      if (action.action === ActionType.End) break;
      parsed.push(action);
    }
    const actions = ours.filter((a) => !("LabelName" in a));
    check("script actions", parsed.map((a) => ActionType[a.action]), actions.map((a) => a.ActionName));
    // Where each label stands: at the record after it, or at the end.
    const { positions, end } = recordPositions(bytes);
    const labels = {};
    let index = 0;
    for (const entry of ours) {
      if ("LabelName" in entry) labels[entry.LabelName] = index < positions.length ? positions[index] : end;
      else index++;
    }
    actions.forEach((a, i) => {
      if (!("Label" in a)) return;
      const after = i + 1 < positions.length ? positions[i + 1] : end;
      const distance = parsed[i].offset ?? parsed[i].bodySize;
      check(`script ${a.ActionName} ${i} lands on label '${a.Label}'`, after + distance, labels[a.Label]);
    });
  },
  "sound.json": (doc, movie, file) => {
    const ours = given(doc, "DefineSound");
    const sound = tagOf(movie, "DefineSound");
    check("sound fields", [sound.id, sound.sampleCount], [ours.SoundId, ours.SoundSampleCount]);
    check("sound data", Buffer.from(sound.data).toString("base64"), ours.Data);
    check("start sound", tagOf(movie, "StartSound").soundId, ours.SoundId);
    const decoded = execFileSync("ffmpeg", ["-v", "error", "-nostdin", "-i", file, "-f", "s16le", "-ac", "1", "-"]);
    check("samples ffmpeg decodes", decoded.toString("base64"), ours.Data);
  },
};

for (const [name, checkMovie] of Object.entries(documents)) {
  const doc = JSON.parse(readFileSync(join(docDir, name), "utf8"));
  const file = join(outDir, name.replace(/\.json$/, ".swf"));
  try {
    execFileSync(marblewick, ["build", join(docDir, name), "--output", file], { stdio: ["ignore", "ignore", "pipe"] });
  } catch (error) {
    failures++;
    console.error(`FAIL ${name}: build failed: ${error.stderr}`);
    continue;
  }
  let movie;
  try {
    movie = parseSwf(readFileSync(file));
  } catch (error) {
    failures++;
    console.error(`FAIL ${name}: swf-parser rejects the movie: ${error}`);
    continue;
  }
  check(`${name} version`, movie.header.swfVersion, doc.Version);
  check(`${name} frame size`, movie.header.frameSize, rect(doc.FrameSize));
  for (const tag of movie.tags) {
    if (tag.type === TagType.Raw || tag.type === TagType.RawBody) check(`${name}: a tag swf-parser could not read`, tag, null);
  }
  checkMovie(doc, movie, file);
  console.log(`${name}: built and read`);
}

// What Ruffle must show and trace (100 x 50 pixels each).
const at = (x, y, rgb, tolerance, what) => ({ kind: "colorAt", x, y, rgb, tolerance, what });
writeFileSync(join(outDir, "render.json"), JSON.stringify([
  { file: "shape.swf", width: 100, height: 50,
    checks: [at(30, 25, [255, 0, 0], 8, "the red rectangle"), at(80, 25, [255, 255, 255], 8, "the background")] },
  { file: "text.swf", width: 100, height: 50,
    checks: [at(15, 22, [0, 0, 0], 40, "the first glyph"), at(40, 22, [0, 0, 0], 40, "the second glyph"),
             at(27, 22, [255, 255, 255], 40, "between the glyphs")] },
  { file: "script.swf", width: 100, height: 50, checks: [{ kind: "traces", lines: ["0", "1", "2", "42", "done"] }] },
]));

console.log(`${Object.keys(documents).length} documents checked, ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
