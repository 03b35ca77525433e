// The peer of `dump --json`: swf-parser (Node) reads a movie whole and
// prints it as JSON.
//
// usage: node parse_with_swf_parser.mjs MOVIE
import { readFileSync } from "node:fs";
import { parseSwf } from "swf-parser";

const movie = parseSwf(readFileSync(process.argv[2]));
process.stdout.write(JSON.stringify(movie, (key, value) => (typeof value === "bigint" ? String(value) : value)));
