// Prints what swf-parser reads from SWF files as one JSON document: per file
// the header and every tag (with its swf-types name as typeName), byte arrays
// as base64 text.
//
// usage: node swf_summary.mjs FILE.swf...
import { readFileSync } from "node:fs";
import { parseSwf } from "swf-parser";
import { TagType } from "swf-types";

const out = {};
for (const file of process.argv.slice(2)) {
  const movie = parseSwf(readFileSync(file));
  for (const tag of movie.tags) tag.typeName = TagType[tag.type];
  out[file] = movie;
}
process.stdout.write(JSON.stringify(out, (key, value) => {
  if (value instanceof Uint8Array) return { base64: Buffer.from(value).toString("base64") };
  if (value && value.type === "Buffer" && Array.isArray(value.data)) return { base64: Buffer.from(value.data).toString("base64") };
  return value;
}));
