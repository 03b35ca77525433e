// Parses every movie that make_movies wrote with the swf-parser package and
// checks that it reads the header and every tag exactly as the movie was
// built, and that `marblewick dump --json` reads the same.
//
// usage: node check_swf_parser.mjs MOVIE_DIR MARBLEWICK_BINARY
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { parseSwf } from "swf-parser";
import { TagType } from "swf-types";

const [dir, marblewick] = process.argv.slice(2);
const movies = JSON.parse(readFileSync(join(dir, "expected.json"), "utf8"));

// The swf-parser tag type of each SWF tag code we write.
const parserType = {
  1: "ShowFrame",
  9: "SetBackgroundColor",
  10: "DefineGlyphFont",
  43: "FrameLabel",
  48: "DefineFont",
};

// A glyph's records in the parser's form: no end record, a curve's delta
// runs from its start to its anchor.
function parserGlyph(glyph) {
  const records = [];
  for (const r of glyph.Records) {
    if (r.Kind === "StraightEdge") {
      records.push({ type: 0, delta: { x: r.DeltaX, y: r.DeltaY } });
    } else if (r.Kind === "CurvedEdge") {
      records.push({
        type: 0,
        controlDelta: { x: r.ControlDeltaX, y: r.ControlDeltaY },
        delta: { x: r.ControlDeltaX + r.AnchorDeltaX, y: r.ControlDeltaY + r.AnchorDeltaY },
      });
    } else if (r.Kind === "StyleChange") {
      const change = { type: 1 };
      if (r.StateMoveTo) change.moveTo = { x: r.DeltaX, y: r.DeltaY };
      if (r.StateFillStyle0) change.leftFill = r.Fill0Id;
      if (r.StateFillStyle1) change.rightFill = r.Fill1Id;
      if (r.StateLineStyle) change.lineStyle = r.LineId;
      records.push(change);
    }
  }
  return { records };
}

const glyphsOf = (ours) => ours.GlyphShapeTable.map(parserGlyph);

// Field checks per tag code: our record (expected or dumped) against the
// parser's tag.
const fieldChecks = {
  1: () => [],
  9: (ours, theirs) => [
    ["Color.R", ours.Color.R, theirs.color.r],
    ["Color.G", ours.Color.G, theirs.color.g],
    ["Color.B", ours.Color.B, theirs.color.b],
  ],
  43: (ours, theirs) => [
    ["Name", ours.Name, theirs.name],
    ["NamedAnchor", ours.NamedAnchor, theirs.isAnchor],
  ],
  10: (ours, theirs) => [
    ["FontID", ours.FontID, theirs.id],
    ["GlyphShapeTable", glyphsOf(ours), theirs.glyphs],
  ],
  48: (ours, theirs) => [
    ["FontID", ours.FontID, theirs.id],
    ["FontName", ours.FontName, theirs.fontName],
    ["FontFlagsBold", ours.FontFlagsBold, theirs.isBold],
    ["FontFlagsItalic", ours.FontFlagsItalic, theirs.isItalic],
    ["FontFlagsANSI", ours.FontFlagsANSI, theirs.isAnsi],
    ["FontFlagsSmallText", ours.FontFlagsSmallText, theirs.isSmall],
    ["FontFlagsShiftJIS", ours.FontFlagsShiftJIS, theirs.isShiftJis],
    ["LanguageCode", ours.LanguageCode, theirs.language],
    ["CodeTable", ours.CodeTable, theirs.codeUnits],
    ["layout", ours.FontFlagsHasLayout ? {
      ascent: ours.FontAscent,
      descent: ours.FontDescent,
      leading: ours.FontLeading,
      advances: ours.FontAdvanceTable,
      bounds: ours.FontBoundsTable.map((b) => ({ xMin: b.Xmin, xMax: b.Xmax, yMin: b.Ymin, yMax: b.Ymax })),
      kerning: ours.KerningTable.map((k) => ({ left: k.Code1, right: k.Code2, adjustment: k.Adjustment })),
    } : null, theirs.layout ?? null],
    ["GlyphShapeTable", glyphsOf(ours), theirs.glyphs],
  ],
};

// JSON with the keys of every object sorted, so that equal values compare
// equal whatever order their keys were made in.
function canonical(value) {
  return JSON.stringify(value, (key, v) =>
    v && typeof v === "object" && !Array.isArray(v)
      ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, v[k]]))
      : v);
}

let failures = 0;
function check(what, actual, expected) {
  const a = canonical(actual);
  const e = canonical(expected);
  if (a !== e) {
    failures++;
    console.error(`FAIL ${what}: got ${a.slice(0, 400)}, expected ${e.slice(0, 400)}`);
  }
}

function compareTags(file, label, ours, theirs) {
  check(`${file} ${label}: tag count`, ours.length, theirs.length);
  for (let i = 0; i < Math.min(ours.length, theirs.length); i++) {
    const code = ours[i].TagID;
    check(`${file} ${label}: tag ${i} type`, TagType[theirs[i].type], parserType[code] ?? `code ${code}`);
    const fields = fieldChecks[code];
    if (!fields) {
      failures++;
      console.error(`FAIL ${file}: no field check for tag code ${code}`);
      continue;
    }
    for (const [name, mine, parsed] of fields(ours[i], theirs[i])) {
      check(`${file} ${label}: tag ${i} ${name}`, mine, parsed);
    }
  }
}

for (const movie of movies) {
  const file = movie.File;
  const bytes = readFileSync(join(dir, file));
  let parsed;
  try {
    parsed = parseSwf(bytes);
  } catch (error) {
    failures++;
    console.error(`FAIL ${file}: swf-parser rejects it: ${error}`);
    continue;
  }
  const header = parsed.header;
  check(`${file}: version`, header.swfVersion, movie.Version);
  check(`${file}: frame size`, header.frameSize,
        { xMin: movie.FrameSize.Xmin, xMax: movie.FrameSize.Xmax, yMin: movie.FrameSize.Ymin, yMax: movie.FrameSize.Ymax });
  check(`${file}: frame rate`, header.frameRate.epsilons, Math.round(movie.FrameRate * 256));
  check(`${file}: frame count`, header.frameCount, movie.FrameCount);
  for (const tag of parsed.tags) {
    if (tag.type === TagType.Raw || tag.type === TagType.RawBody) {
      failures++;
      console.error(`FAIL ${file}: swf-parser could not read a tag body: ${JSON.stringify(tag).slice(0, 200)}`);
    }
  }
  compareTags(file, "as built", movie.Tags, parsed.tags);

  // Our own reader, through the command-line program.
  let dumped;
  try {
    dumped = JSON.parse(execFileSync(marblewick, ["dump", "--json", join(dir, file)], { encoding: "utf8" }));
  } catch (error) {
    failures++;
    console.error(`FAIL ${file}: marblewick dump failed: ${error}`);
    continue;
  }
  check(`${file}: dump signature`, dumped.Signature, movie.Signature);
  check(`${file}: dump version`, dumped.Version, header.swfVersion);
  check(`${file}: dump file length`, dumped.FileLength, movie.FileLength);
  check(`${file}: dump frame size`, dumped.FrameSize, movie.FrameSize);
  check(`${file}: dump frame rate`, Math.round(dumped.FrameRate * 256), header.frameRate.epsilons);
  check(`${file}: dump frame count`, dumped.FrameCount, header.frameCount);
  check(`${file}: dump problems`, [dumped.Notes, dumped.Errors], [[], []]);
  const tags = dumped.Tags;
  check(`${file}: dump ends with End`, tags.length > 0 && tags[tags.length - 1].TagID, 0);
  for (const tag of tags) {
    if ("UnreadBytes" in tag || "Error" in tag) {
      failures++;
      console.error(`FAIL ${file}: dump did not read tag at ${tag.Offset} cleanly`);
    }
  }
  compareTags(file, "dumped", tags.slice(0, -1), parsed.tags);
}

console.log(`${movies.length} movies checked with swf-parser, ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
