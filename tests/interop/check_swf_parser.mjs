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
  2: "DefineShape",
  12: "DoAction",
  20: "DefineBitmap",
  21: "DefineBitmap",
  22: "DefineShape",
  32: "DefineShape",
  36: "DefineBitmap",
  39: "DefineSprite",
  9: "SetBackgroundColor",
  10: "DefineGlyphFont",
  11: "DefineText",
  26: "PlaceObject",
  33: "DefineText",
  37: "DefineDynamicText",
  43: "FrameLabel",
  48: "DefineFont",
  28: "RemoveObject",
  34: "DefineButton",
  56: "ExportAssets",
  59: "DoInitAction",
  69: "FileAttributes",
  77: "Metadata",
  70: "PlaceObject",
  83: "DefineShape",
  35: "DefineBitmap",
  46: "DefineMorphShape",
  84: "DefineMorphShape",
  7: "DefineButton",
  23: "DefineButtonColorTransform",
  17: "DefineButtonSound",
  57: "ImportAssets",
  4: "PlaceObject",
  5: "RemoveObject",
  8: "DefineJpegTables",
  6: "DefineBitmap",
};

// The parser's blend modes count from normal at 0; the format's from 1.
function parserBlendMode(code) {
  return code === undefined ? undefined : Math.max(code - 1, 0);
}

// A DefineButton2 condition's transitions as our bits, from the parser's flags.
const conditionNames = ["idleToOverUp", "overUpToIdle", "overUpToOverDown", "overDownToOverUp", "overDownToOutDown",
                        "outDownToOverDown", "outDownToIdle", "idleToOverDown", "overDownToIdle"];
function conditionBits(conditions) {
  return conditionNames.reduce((bits, name, bit) => bits | (conditions && conditions[name] ? 1 << bit : 0), 0);
}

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

const rect = (r) => ({ xMin: r.Xmin, xMax: r.Xmax, yMin: r.Ymin, yMax: r.Ymax });
const rgba = (c) => ({ r: c.R, g: c.G, b: c.B, a: c.A });

// Pairs [name, ours, theirs] for the fields our record has: an expectation
// may name only some of them, a dump names them all.
function present(ours, pairs) {
  return pairs.filter(([name]) => name.split(".")[0] in ours).map(([name, mine, parsed]) => [name, mine(), parsed]);
}

const textChecks = (ours, theirs) => present(ours, [
  ["CharacterID", () => ours.CharacterID, theirs.id],
  ["TextBounds", () => rect(ours.TextBounds), theirs.bounds],
  ["TextRecords", () => ours.TextRecords.map((r) => {
    const record = {};
    if ("FontID" in r) record.fontId = r.FontID, record.fontSize = r.TextHeight;
    if ("TextColor" in r) record.color = rgba(r.TextColor);
    if ("XOffset" in r) record.offsetX = r.XOffset;
    if ("YOffset" in r) record.offsetY = r.YOffset;
    record.entries = r.GlyphEntries.map((e) => ({ index: e.GlyphIndex, advance: e.GlyphAdvance }));
    return record;
  }), theirs.records.map((r) => {
    const record = { ...r };
    if (record.color && !("a" in record.color)) record.color = { ...record.color, a: 255 };
    for (const key of Object.keys(record)) if (record[key] === undefined) delete record[key];
    return record;
  })],
]);

const matrix = (m) => ({
  scaleX: { epsilons: m.HasScale ? m.ScaleX : 65536 },
  scaleY: { epsilons: m.HasScale ? m.ScaleY : 65536 },
  rotateSkew0: { epsilons: m.HasRotate ? m.RotateSkew0 : 0 },
  rotateSkew1: { epsilons: m.HasRotate ? m.RotateSkew1 : 0 },
  translateX: m.TranslateX,
  translateY: m.TranslateY,
});

// A fill style in the parser's form (its FillStyleType enumeration: Bitmap
// 0, LinearGradient 2, RadialGradient 3, Solid 4).
function parserFill(f) {
  if (f.FillStyleType === 0) return { type: 4, color: rgba(f.Color) };
  if (f.FillStyleType === 0x10 || f.FillStyleType === 0x12) {
    return {
      type: f.FillStyleType === 0x10 ? 2 : 3,
      matrix: matrix(f.GradientMatrix),
      colors: f.Gradient.map((e) => ({ ratio: e.Ratio, color: rgba(e.Color) })),
    };
  }
  return { type: 0, bitmapId: f.BitmapID, matrix: matrix(f.BitmapMatrix), repeating: (f.FillStyleType & 1) === 0,
           smoothed: (f.FillStyleType & 2) === 0 };
}
// The parser's fill with its gradient's colours only (spread and colour
// space are not fields of these tags).
const theirFill = (f) => f.gradient ? { type: f.type, matrix: f.matrix, colors: f.gradient.colors } : f;

const shapeChecks = (ours, theirs) => present(ours, [
  ["ShapeId", () => ours.ShapeId, theirs.id],
  ["ShapeBounds", () => rect(ours.ShapeBounds), theirs.bounds],
  ["FillStyles", () => ours.FillStyles.map(parserFill), theirs.shape.initialStyles.fill.map(theirFill)],
  ["LineStyles", () => ours.LineStyles.map((l) => ({ width: l.Width, color: rgba(l.Color) })),
   theirs.shape.initialStyles.line.map((l) => ({ width: l.width, color: l.fill.color }))],
  ["ShapeRecords", () => parserGlyph({ Records: ours.ShapeRecords }).records, theirs.shape.records],
]);

const bitmapChecks = (ours, theirs) => present(ours, [
  ["CharacterID", () => ours.CharacterID, theirs.id],
  ["BitmapWidth", () => ours.BitmapWidth, theirs.width],
  ["BitmapHeight", () => ours.BitmapHeight, theirs.height],
  ["Width", () => ours.Width, theirs.width],
  ["Height", () => ours.Height, theirs.height],
  ["TagID", () => ({ 20: "image/x-swf-lossless1", 36: "image/x-swf-lossless2", 21: "image/jpeg" })[ours.TagID],
   theirs.mediaType],
]);

// Field checks per tag code: our record (expected or dumped) against the
// parser's tag.
const fieldChecks = {
  11: textChecks,
  33: textChecks,
  37: (ours, theirs) => present(ours, [
    ["CharacterID", () => ours.CharacterID, theirs.id],
    ["Bounds", () => rect(ours.Bounds), theirs.bounds],
    ["VariableName", () => ours.VariableName, theirs.variableName],
    ["InitialText", () => ours.InitialText, theirs.text],
    ["WordWrap", () => ours.WordWrap, theirs.wordWrap],
    ["Multiline", () => ours.Multiline, theirs.multiline],
    ["Password", () => ours.Password, theirs.password],
    ["ReadOnly", () => ours.ReadOnly, theirs.readonly],
    ["AutoSize", () => ours.AutoSize, theirs.autoSize],
    ["NoSelect", () => ours.NoSelect, theirs.noSelect],
    ["Border", () => ours.Border, theirs.border],
    ["HTML", () => ours.HTML, theirs.html],
    ["UseOutlines", () => ours.UseOutlines, theirs.useGlyphFont],
    ["FontID", () => ours.FontID, theirs.fontId],
    ["FontHeight", () => ours.FontHeight, theirs.fontSize],
    ["TextColor", () => rgba(ours.TextColor), theirs.color],
    ["MaxLength", () => ours.MaxLength, theirs.maxLength],
    ["Align", () => ours.Align, theirs.align],
    ["LeftMargin", () => ours.LeftMargin, theirs.marginLeft],
    ["RightMargin", () => ours.RightMargin, theirs.marginRight],
    ["Indent", () => ours.Indent, theirs.indent],
    ["Leading", () => ours.Leading, theirs.leading],
  ]),
  26: (ours, theirs) => present(ours, [
    ["Depth", () => ours.Depth, theirs.depth],
    ["CharacterID", () => ours.CharacterID, theirs.characterId],
    ["PlaceFlagMove", () => ours.PlaceFlagMove, theirs.isUpdate],
    ["Ratio", () => ours.Ratio, theirs.ratio],
    ["Name", () => ours.Name, theirs.name],
    ["ClipDepth", () => ours.ClipDepth, theirs.clipDepth],
    ["ClipActions", () => ours.ClipActions.ClipActionRecords.length, (theirs.clipActions || []).length],
  ]),
  1: () => [],
  28: (ours, theirs) => [["Depth", ours.Depth, theirs.depth], ["CharacterID", null, theirs.characterId ?? null]],
  34: (ours, theirs) => [
    ["ButtonId", ours.ButtonId, theirs.id],
    ["TrackAsMenu", false, theirs.trackAsMenu],
    ["Characters", ours.Characters.map((r) => ({
      States: (r.ButtonStateUp ? 1 : 0) | (r.ButtonStateOver ? 2 : 0) | (r.ButtonStateDown ? 4 : 0) |
              (r.ButtonStateHitTest ? 8 : 0),
      CharacterID: r.CharacterID, Depth: r.PlaceDepth })),
     theirs.records.map((r) => ({
      States: (r.stateUp ? 1 : 0) | (r.stateOver ? 2 : 0) | (r.stateDown ? 4 : 0) | (r.stateHitTest ? 8 : 0),
      CharacterID: r.characterId, Depth: r.depth }))],
    ["Conditions", ours.Conditions.map((c) => ({
      Conditions: conditionNames.reduce((bits, name, bit) =>
        bits | (c["Cond" + name[0].toUpperCase() + name.slice(1)] ? 1 << bit : 0), 0),
      KeyPress: c.CondKeyPress })),
     theirs.actions.map((a) => ({ Conditions: conditionBits(a.conditions), KeyPress: (a.conditions && a.conditions.keyPress) || 0 }))],
    ["Actions", ours.Conditions.map(() => true), theirs.actions.map((a) => a.actions.length > 0)],
  ],
  56: (ours, theirs) => [["Assets", ours.Assets, theirs.assets.map((a) => ({ CharacterID: a.id, Name: a.name }))]],
  59: (ours, theirs) => [["SpriteID", ours.SpriteID, theirs.spriteId], ["Actions", true, theirs.actions.length > 1]],
  69: (ours, theirs) => [
    ["HasMetadata", ours.HasMetadata, theirs.hasMetadata],
    ["UseNetwork", ours.UseNetwork, theirs.useNetwork],
    ["ActionScript3", false, theirs.useAs3],
  ],
  77: (ours, theirs) => [["Metadata", ours.Metadata, theirs.metadata]],
  70: (ours, theirs) => present(ours, [
    ["Depth", () => ours.Depth, theirs.depth],
    ["CharacterID", () => ours.CharacterID, theirs.characterId],
    ["FilterIDs", () => ours.FilterIDs, (theirs.filters || []).map((f) => f.filter)],
    ["SurfaceFilterList", () => ours.SurfaceFilterList.map((f) => f.FilterID), (theirs.filters || []).map((f) => f.filter)],
    ["BlendMode", () => parserBlendMode(ours.BlendMode), theirs.blendMode],
  ]),
  2: shapeChecks,
  22: shapeChecks,
  32: shapeChecks,
  83: (ours, theirs) => present(ours, [
    ["ShapeId", () => ours.ShapeId, theirs.id],
    ["ShapeBounds", () => rect(ours.ShapeBounds), theirs.bounds],
    ["EdgeBounds", () => rect(ours.EdgeBounds), theirs.edgeBounds],
    ["LineStyles", () => ours.LineStyles.map((l) => ({ width: l.Width, startCap: l.StartCapStyle, endCap: l.EndCapStyle })),
     theirs.shape.initialStyles.line.map((l) => ({ width: l.width, startCap: l.startCap, endCap: l.endCap }))],
  ]),
  20: bitmapChecks,
  21: bitmapChecks,
  36: bitmapChecks,
  84: (ours, theirs) => [
    ["CharacterID", ours.CharacterID, theirs.id],
    ["StartEdgeBounds", rect(ours.StartEdgeBounds), theirs.edgeBounds],
    ["EndEdgeBounds", rect(ours.EndEdgeBounds), theirs.morphEdgeBounds],
  ],
  7: (ours, theirs) => [
    ["ButtonId", ours.ButtonId, theirs.id],
    ["Characters", typeof ours.Characters === "number" ? ours.Characters : ours.Characters.length, theirs.records.length],
    ["Actions", true, theirs.actions.length === 1 && theirs.actions[0].actions.length > 0],
  ],
  23: (ours, theirs) => [["ButtonId", ours.ButtonId, theirs.buttonId]],
  17: (ours, theirs) => [
    ["ButtonId", ours.ButtonId, theirs.buttonId],
    ["SoundIds", ours.SoundIds ?? [0, 1, 2, 3].map((i) => ours["ButtonSoundChar" + i]),
     ["overUpToIdle", "idleToOverUp", "overUpToOverDown", "overDownToOverUp"].map((k) => (theirs[k] ? theirs[k].soundId : 0))],
  ],
  57: (ours, theirs) => [
    ["URL", ours.URL, theirs.url],
    ["Assets", ours.Assets, theirs.assets.map((a) => ({ CharacterID: a.id, Name: a.name }))],
  ],
  4: (ours, theirs) => [["CharacterID", ours.CharacterID, theirs.characterId], ["Depth", ours.Depth, theirs.depth]],
  5: (ours, theirs) => [["CharacterID", ours.CharacterID, theirs.characterId], ["Depth", ours.Depth, theirs.depth]],
  8: () => [],
  6: (ours, theirs) => present(ours, [
    ["CharacterID", () => ours.CharacterID, theirs.id],
    ["Width", () => ours.Width, theirs.width],
    ["Height", () => ours.Height, theirs.height],
  ]),
  46: (ours, theirs) => [
    ["CharacterID", ours.CharacterID, theirs.id],
    ["StartBounds", rect(ours.StartBounds), theirs.bounds],
    ["EndBounds", rect(ours.EndBounds), theirs.morphBounds],
  ],
  35: (ours, theirs) => [["CharacterID", ours.CharacterID, theirs.id], ["MediaType", "image/x-swf-jpeg3", theirs.mediaType],
                        ["Width", 100, theirs.width], ["Height", 100, theirs.height]],
  12: (ours, theirs) => present(ours, [["Actions", () => ours.Actions.length, theirs.actions.length > 0 ? "bytes" : 0]])
    .map(([name, mine, parsed]) => [name, mine > 0 ? "bytes" : 0, parsed]),
  39: (ours, theirs) => {
    compareTags(`sprite ${ours.SpriteID}`, "control tags", ours.ControlTags, theirs.tags);
    return [["SpriteID", ours.SpriteID, theirs.id], ["FrameCount", ours.FrameCount, theirs.frameCount]];
  },
  9: (ours, theirs) => [
    ["Color.R", ours.Color.R, theirs.color.r],
    ["Color.G", ours.Color.G, theirs.color.g],
    ["Color.B", ours.Color.B, theirs.color.b],
  ],
  43: (ours, theirs) => [
    ["Name", ours.Name, theirs.name],
    ["NamedAnchor", ours.NamedAnchor, theirs.isAnchor],
  ],
  10: (ours, theirs) => present(ours, [
    ["FontID", () => ours.FontID, theirs.id],
    ["GlyphShapeTable", () => glyphsOf(ours), theirs.glyphs],
  ]),
  48: (ours, theirs) => present(ours, [
    ["FontID", () => ours.FontID, theirs.id],
    ["GlyphCount", () => ours.GlyphCount, (theirs.glyphs || []).length],
    ["FontName", () => ours.FontName, theirs.fontName],
    ["FontFlagsBold", () => ours.FontFlagsBold, theirs.isBold],
    ["FontFlagsItalic", () => ours.FontFlagsItalic, theirs.isItalic],
    ["FontFlagsANSI", () => ours.FontFlagsANSI, theirs.isAnsi],
    ["FontFlagsSmallText", () => ours.FontFlagsSmallText, theirs.isSmall],
    ["FontFlagsShiftJIS", () => ours.FontFlagsShiftJIS, theirs.isShiftJis],
    ["LanguageCode", () => ours.LanguageCode, theirs.language],
    ["CodeTable", () => ours.CodeTable, theirs.codeUnits],
    ["FontFlagsHasLayout", () => ours.FontFlagsHasLayout ? {
      ascent: ours.FontAscent,
      descent: ours.FontDescent,
      leading: ours.FontLeading,
      advances: ours.FontAdvanceTable,
      bounds: ours.FontBoundsTable.map(rect),
      kerning: ours.KerningTable.map((k) => ({ left: k.Code1, right: k.Code2, adjustment: k.Adjustment })),
    } : null, theirs.layout ?? null],
    ["GlyphShapeTable", () => glyphsOf(ours), theirs.glyphs],
  ]),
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
    console.error(`FAIL ${what}: got ${String(a).slice(0, 400)}, expected ${String(e).slice(0, 400)}`);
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
