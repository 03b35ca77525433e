/*
 * Builds a complete TrueType font file in memory from glyph outlines, metrics, character codes and
 * kerning. TrueTypeFile writes the outlines first, because later tables need the extents and
 * counts gathered on the way, then fills the other tables and keeps them in a map by tag. The
 * map's order becomes the order of the directory and of the tables behind it. Last, a checksum
 * over the whole file is written into the head table. The caller's glyph i is glyph i + 1 in the
 * file, after an empty glyph 0.
 */
#include <marblewick/swf/extract/truetype_writer.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>

#include "platform/code_page.h"
#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

// Big-endian fields, as every TrueType table stores them.
class TableBytes {
public:
    void U8(uint32_t value) { bytes.push_back(static_cast<uint8_t>(value)); }
    void U16(uint32_t value) { U8(value >> 8), U8(value); }
    void U32(uint32_t value) { U16(value >> 16), U16(value & 0xFFFF); }
    void I16(int32_t value) { U16(static_cast<uint16_t>(value)); }
    void Tag(const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }
    // Adds zero bytes up to the next multiple of 4: 5 bytes become 8, and 8 stay 8.
    void Pad4() { bytes.resize((bytes.size() + 3) / 4 * 4); }
    void PutU16At(size_t at, uint32_t value) {
        bytes[at] = static_cast<uint8_t>(value >> 8);
        bytes[at + 1] = static_cast<uint8_t>(value);
    }
    void PutU32At(size_t at, uint32_t value) { PutU16At(at, value >> 16), PutU16At(at + 2, value & 0xFFFF); }
    std::vector<uint8_t> bytes;
};

// Throws where a plain cast would wrap and store a wrong number that looks valid.
int16_t Short(int64_t value, const char* what) {
    if (value < INT16_MIN || value > INT16_MAX) {
        throw ValueError(std::string(what) + " " + std::to_string(value) + " is outside the 16 bits TrueType stores");
    }
    return static_cast<int16_t>(value);
}

// Adds big-endian 32-bit words, wrapping at 2^32. Bytes missing from the last word count as 0, so
// the sum is the same with or without the padding that follows a table.
uint32_t CheckSum(const std::vector<uint8_t>& data, size_t from, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < length ? data[from + i + k] : 0);
        sum += word;
    }
    return sum;
}

// The largest power of two no larger than n (n > 0), and its log.
std::pair<uint32_t, uint32_t> PowerBelow(uint32_t n) {
    // For 10 this gives 8 and 3. The binary search fields of cmap, kern and the file's directory
    // are made from these two.
    uint32_t power = 1, log = 0;
    while (power * 2 <= n) power *= 2, ++log;
    return {power, log};
}

// The empty flag lets the first point set all four sides. Starting from 0 instead would stretch
// the box of a glyph that lies away from the origin.
struct Box {
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool empty = true;
    void Add(int32_t x, int32_t y) {
        if (empty) {
            xMin = xMax = x, yMin = yMax = y, empty = false;
            return;
        }
        xMin = std::min(xMin, x), xMax = std::max(xMax, x), yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    }
};

Box GlyphBox(const TrueTypeGlyph& glyph) {
    Box box;
    for (const auto& contour : glyph.Contours) {
        for (const OutlinePoint& p : contour) box.Add(p.X, p.Y);
    }
    return box;
}

// Writes a simple glyph: contour count, box, the last point of each contour, flags, then all x and
// all y values. A glyph without points gives no bytes at all.
std::vector<uint8_t> GlyphData(const TrueTypeGlyph& glyph, const Box& box, size_t index) {
    TableBytes t;
    size_t points = 0;
    for (const auto& contour : glyph.Contours) points += contour.size();
    if (points == 0) return {};
    if (points > 0xFFFF || glyph.Contours.size() > INT16_MAX) {
        throw ValueError("glyph " + std::to_string(index) + " has more points or contours than TrueType stores");
    }
    t.I16(static_cast<int16_t>(glyph.Contours.size()));
    t.I16(Short(box.xMin, "a glyph coordinate")), t.I16(Short(box.yMin, "a glyph coordinate"));
    t.I16(Short(box.xMax, "a glyph coordinate")), t.I16(Short(box.yMax, "a glyph coordinate"));
    size_t end = 0;
    for (const auto& contour : glyph.Contours) {
        end += contour.size();
        // Stored as the index of the contour's last point: contours of 4 and 3 points give 3 and
        // 6.
        t.U16(static_cast<uint32_t>(end - 1));
    }
    t.U16(0);  // no instructions
    for (const auto& contour : glyph.Contours) {
        for (const OutlinePoint& p : contour) t.U8(p.OnCurve ? 1 : 0);  // each coordinate a 16-bit delta
    }
    for (int axis = 0; axis < 2; ++axis) {
        // Each axis starts from 0, and the deltas run on across contours, from the last point of
        // one to the first of the next.
        int32_t last = 0;
        for (const auto& contour : glyph.Contours) {
            for (const OutlinePoint& p : contour) {
                const int32_t value = axis == 0 ? p.X : p.Y;
                // Two coordinates may each fit while their distance does not: from -20000 to 20000
                // is 40000.
                t.I16(Short(int64_t{value} - last, "the distance between two points of a glyph"));
                last = value;
            }
        }
    }
    return std::move(t.bytes);
}

std::vector<uint8_t> CmapTable(const TrueTypeFontData& font) {
    std::map<uint16_t, uint16_t> glyphOf;  // the first glyph of each code
    for (size_t i = 0; i < font.Glyphs.size(); ++i) {
        // emplace leaves a code that is already present alone. The added 1 steps over the empty
        // glyph 0. A glyph without a code gets no entry here but stays in the font.
        if (font.Glyphs[i].Code) glyphOf.emplace(*font.Glyphs[i].Code, static_cast<uint16_t>(i + 1));
    }
    // Runs of consecutive codes drawn by consecutive glyphs.
    struct Run {
        uint32_t first, last, glyph;
    };
    std::vector<Run> runs;
    for (const auto& [code, glyph] : glyphOf) {
        // Code and glyph must both go up by one: codes 65, 66 and 67 on glyphs 1, 2 and 3 make one
        // run, while 67 on glyph 9 would start another.
        if (!runs.empty() && runs.back().last + 1 == code && runs.back().glyph + (code - runs.back().first) == glyph) {
            runs.back().last = code;
        } else {
            runs.push_back({code, code, glyph});
        }
    }
    TableBytes t;
    t.U16(0), t.U16(1), t.U16(3);  // version, one subtable, Windows
    // Code 0xFFFF would clash with the closing segment of the 16-bit table, so a font that uses it
    // gets the 32-bit one.
    const bool bmp = runs.empty() || runs.back().last < 0xFFFF;
    const size_t segments = runs.size() + 1;  // and the closing 0xFFFF
    // The table's length field has 16 bits, and 16 bytes plus 8 for each segment leave room for
    // 8189 segments.
    if (bmp && 16 + 8 * segments <= 0xFFFF) {
        t.U16(1), t.U32(12);  // Unicode BMP, the subtable's offset
        t.U16(4), t.U16(static_cast<uint32_t>(16 + 8 * segments)), t.U16(0);
        const auto [power, log] = PowerBelow(static_cast<uint32_t>(segments));
        // For 10 segments the four search fields are 20, 16, 3 and 4.
        t.U16(static_cast<uint32_t>(2 * segments)), t.U16(2 * power), t.U16(log);
        t.U16(static_cast<uint32_t>(2 * segments - 2 * power));
        for (const Run& run : runs) t.U16(run.last);
        t.U16(0xFFFF), t.U16(0);  // reserved pad
        for (const Run& run : runs) t.U16(run.first);
        t.U16(0xFFFF);
        // The delta is added to a code modulo 65536 to get the glyph: code 65 on glyph 1 stores
        // 0xFFC0, and 65 + 0xFFC0 wraps to 1.
        for (const Run& run : runs) t.U16((run.glyph - run.first) & 0xFFFF);
        // Closes the table by sending 0xFFFF to glyph 0, as 0xFFFF + 1 wraps to 0. The zero range
        // offsets after it mean that the delta alone gives the glyph.
        t.U16(1);
        for (size_t i = 0; i < segments; ++i) t.U16(0);
    } else {
        // Too many runs for the 16-bit table: the 32-bit one of groups.
        t.U16(10), t.U32(12);
        t.U16(12), t.U16(0), t.U32(static_cast<uint32_t>(16 + 12 * runs.size())), t.U32(0);
        t.U32(static_cast<uint32_t>(runs.size()));
        for (const Run& run : runs) t.U32(run.first), t.U32(run.last), t.U32(run.glyph);
    }
    return std::move(t.bytes);
}

// The records come first and the strings behind them, so the strings are gathered apart; each
// record holds its string's offset within that area.
std::vector<uint8_t> NameTable(const TrueTypeFontData& font) {
    const std::string family = font.FamilyName.empty() ? "Untitled" : font.FamilyName;
    const std::string style = font.Bold && font.Italic ? "Bold Italic" : font.Bold ? "Bold" : font.Italic ? "Italic" : "Regular";
    std::string postScript;
    for (const char c : family + "-" + style) {
        // A PostScript name takes printable ASCII without spaces or these delimiters: the family
        // "Some Font" in bold italic becomes SomeFont-BoldItalic.
        if (c > 32 && c < 127 && std::string("[](){}<>/%").find(c) == std::string::npos) postScript += c;
    }
    postScript = postScript.substr(0, 63);
    const std::pair<int, std::string> names[] = {
        {1, family}, {2, style}, {3, family + " " + style}, {4, family + " " + style}, {6, postScript}};
    TableBytes strings;
    TableBytes t;
    t.U16(0), t.U16(std::size(names)), t.U16(static_cast<uint32_t>(6 + 12 * std::size(names)));
    for (const auto& [id, text] : names) {
        const size_t at = strings.bytes.size();
        for (const char16_t unit : Utf8ToUtf16(text)) strings.U16(unit);
        // The limit is even, so that a UTF-16 unit is not cut in half.
        const size_t length = std::min<size_t>(strings.bytes.size() - at, 0xFFFE);
        strings.bytes.resize(at + length);
        t.U16(3), t.U16(1), t.U16(0x0409), t.U16(static_cast<uint32_t>(id));
        t.U16(static_cast<uint32_t>(length)), t.U16(static_cast<uint32_t>(at));
    }
    t.bytes.insert(t.bytes.end(), strings.bytes.begin(), strings.bytes.end());
    return std::move(t.bytes);
}

}  // namespace

std::vector<uint8_t> TrueTypeFile(const TrueTypeFontData& font) {
    if (font.Glyphs.size() > 65534) throw ValueError("more glyphs than a TrueType font holds (65534 with the empty one)");
    const uint16_t em = std::clamp<uint16_t>(font.UnitsPerEm, 16, 16384);
    const size_t count = font.Glyphs.size() + 1;

    // Outlines and their metrics; glyph 0 the empty one.
    TableBytes glyf, loca, hmtx;
    Box all;
    size_t maxPoints = 0, maxContours = 0;
    int32_t advanceMax = 0, minLsb = INT32_MAX, minRsb = INT32_MAX, maxExtent = INT32_MIN;
    int64_t advanceSum = 0;
    size_t advanceCount = 0;
    for (size_t i = 0; i < count; ++i) {
        static const TrueTypeGlyph kEmpty;
        const TrueTypeGlyph& glyph = i == 0 ? kEmpty : font.Glyphs[i - 1];
        const int32_t advance = i == 0 ? em / 2 : std::clamp<int32_t>(glyph.Advance, 0, 0xFFFF);
        const Box box = GlyphBox(glyph);
        // The offset is taken before the outline is added, and one more follows the loop, so a
        // glyph's length is the difference between neighbouring offsets. Two equal ones mean no
        // outline.
        loca.U32(static_cast<uint32_t>(glyf.bytes.size()));
        const std::vector<uint8_t> data = GlyphData(glyph, box, i - 1);
        glyf.bytes.insert(glyf.bytes.end(), data.begin(), data.end());
        glyf.Pad4();
        hmtx.U16(static_cast<uint32_t>(advance));
        hmtx.I16(box.empty ? 0 : Short(box.xMin, "a glyph coordinate"));
        advanceMax = std::max(advanceMax, advance);
        if (advance > 0) advanceSum += advance, ++advanceCount;
        if (!box.empty) {
            all.Add(box.xMin, box.yMin), all.Add(box.xMax, box.yMax);
            minLsb = std::min(minLsb, box.xMin);
            // The space left between outline and advance: an advance of 600 with an xMax of 550
            // leaves 50. It is negative where the glyph overhangs.
            minRsb = std::min(minRsb, advance - box.xMax);
            maxExtent = std::max(maxExtent, box.xMax);
            size_t points = 0;
            for (const auto& contour : glyph.Contours) points += contour.size();
            maxPoints = std::max(maxPoints, points);
            maxContours = std::max(maxContours, glyph.Contours.size());
        }
    }
    loca.U32(static_cast<uint32_t>(glyf.bytes.size()));
    // Without outlines these still hold their starting extremes, which Short would refuse below.
    if (all.empty) minLsb = minRsb = maxExtent = 0;

    std::map<std::string, std::vector<uint8_t>> tables;
    TableBytes head;
    // The third field is the checksum adjustment. It has to be 0 while the sums are taken and is
    // filled in at the very end.
    head.U32(0x00010000), head.U32(0x00010000), head.U32(0), head.U32(0x5F0F3CF5);
    head.U16(1);  // baseline at y = 0
    head.U16(em);
    for (int i = 0; i < 4; ++i) head.U32(0);  // created, modified
    head.I16(all.xMin), head.I16(all.yMin), head.I16(all.xMax), head.I16(all.yMax);
    head.U16((font.Bold ? 1 : 0) | (font.Italic ? 2 : 0));
    head.U16(8), head.I16(2), head.I16(1), head.I16(0);  // smallest size, direction, long offsets, format
    tables["head"] = std::move(head.bytes);

    const int16_t ascent = Short(font.Ascent, "the ascent"), descent = Short(font.Descent, "the descent");
    const int16_t gap = Short(font.LineGap, "the leading");
    TableBytes hhea;
    // The descent is given as a distance below the baseline and stored as a negative height.
    hhea.U32(0x00010000), hhea.I16(ascent), hhea.I16(-descent), hhea.I16(gap);
    hhea.U16(static_cast<uint32_t>(advanceMax));
    hhea.I16(Short(minLsb, "a side bearing")), hhea.I16(Short(minRsb, "a side bearing")), hhea.I16(maxExtent);
    hhea.I16(1), hhea.I16(0), hhea.I16(0);  // an upright caret
    for (int i = 0; i < 5; ++i) hhea.I16(0);  // reserved, metric data format
    hhea.U16(static_cast<uint32_t>(count));
    tables["hhea"] = std::move(hhea.bytes);

    TableBytes maxp;
    maxp.U32(0x00010000), maxp.U16(static_cast<uint32_t>(count));
    maxp.U16(static_cast<uint32_t>(maxPoints)), maxp.U16(static_cast<uint32_t>(maxContours));
    maxp.U16(0), maxp.U16(0), maxp.U16(2);  // no composites; zones
    for (int i = 0; i < 8; ++i) maxp.U16(0);  // no hinting program
    tables["maxp"] = std::move(maxp.bytes);

    uint32_t firstCode = 0xFFFF, lastCode = 0;
    for (const TrueTypeGlyph& glyph : font.Glyphs) {
        if (glyph.Code) firstCode = std::min<uint32_t>(firstCode, *glyph.Code), lastCode = std::max<uint32_t>(lastCode, *glyph.Code);
    }
    if (firstCode > lastCode) firstCode = lastCode = 0;
    TableBytes os2;
    os2.U16(4), os2.I16(advanceCount ? static_cast<int32_t>(advanceSum / static_cast<int64_t>(advanceCount)) : 0);
    os2.U16(font.Bold ? 700 : 400), os2.U16(5), os2.U16(0);  // weight, width, no embedding limits
    const int32_t sub = em * 65 / 100, subOffset = em * 14 / 100, superOffset = em * 48 / 100;
    os2.I16(sub), os2.I16(sub), os2.I16(0), os2.I16(subOffset);
    os2.I16(sub), os2.I16(sub), os2.I16(0), os2.I16(superOffset);
    os2.I16(em / 20), os2.I16(em * 26 / 100);  // strikeout
    os2.I16(0);
    for (int i = 0; i < 10; ++i) os2.U8(0);  // PANOSE: any
    for (int i = 0; i < 4; ++i) os2.U32(0);  // Unicode ranges: not stated
    os2.Tag("    ");
    // Bit 0 is italic, bit 5 bold, and bit 6 regular, which is set only when neither of the others
    // is. These have to agree with the style bits in head.
    os2.U16(font.Bold || font.Italic ? (font.Italic ? 1 : 0) | (font.Bold ? 32 : 0) : 64);
    os2.U16(firstCode), os2.U16(lastCode);
    os2.I16(ascent), os2.I16(-descent), os2.I16(gap);
    // Windows may clip what lies beyond these two heights, so they grow to the tallest and deepest
    // glyph: a descent of 200 with a yMin of -300 gives 300.
    os2.U16(static_cast<uint16_t>(std::max<int32_t>(0, std::max<int32_t>(ascent, all.yMax))));
    os2.U16(static_cast<uint16_t>(std::max<int32_t>(0, std::max<int32_t>(descent, -all.yMin))));
    os2.U32(1), os2.U32(0);  // code pages: Latin 1
    os2.I16(em / 2), os2.I16(em * 7 / 10), os2.U16(0), os2.U16(32), os2.U16(0);
    tables["OS/2"] = std::move(os2.bytes);

    tables["hmtx"] = std::move(hmtx.bytes);
    tables["cmap"] = CmapTable(font);
    tables["loca"] = std::move(loca.bytes);
    tables["glyf"] = std::move(glyf.bytes);
    tables["name"] = NameTable(font);

    if (!font.Kerning.empty()) {
        // Pairs in order, at most what one 16-bit table holds; a later pair
        // of the same glyphs gives way to the first.
        std::map<uint32_t, int16_t> pairs;
        for (const TrueTypeKerning& k : font.Kerning) {
            if (k.Left < font.Glyphs.size() && k.Right < font.Glyphs.size()) {
                // With the left glyph in the high half, the map sorts by left and then right
                // glyph, the order a binary search of the table needs.
                pairs.emplace(uint32_t{k.Left + 1u} << 16 | (k.Right + 1u), k.Adjustment);
            }
        }
        // The length field has 16 bits: 14 bytes of headers and 6 for each pair leave room for
        // 10920 pairs.
        constexpr size_t kMostPairs = (0xFFFF - 14) / 6;
        const size_t n = std::min(pairs.size(), kMostPairs);
        TableBytes kern;
        kern.U16(0), kern.U16(1);
        kern.U16(0), kern.U16(static_cast<uint32_t>(14 + 6 * n)), kern.U16(1);  // horizontal
        const auto [power, log] = PowerBelow(static_cast<uint32_t>(std::max<size_t>(n, 1)));
        kern.U16(static_cast<uint32_t>(n)), kern.U16(6 * power), kern.U16(log);
        // With no pairs left, the power is still 1, and the min keeps 0 - 6 from wrapping to a
        // huge number.
        kern.U16(static_cast<uint32_t>(6 * n - std::min<size_t>(6 * n, 6 * power)));
        size_t written = 0;
        for (const auto& [key, value] : pairs) {
            if (written++ == n) break;
            kern.U32(key), kern.I16(value);
        }
        tables["kern"] = std::move(kern.bytes);
    }

    TableBytes post;
    post.U32(0x00030000), post.U32(font.Italic ? 0xFFF40000u : 0);  // -12 degrees for italics
    post.I16(-em / 10), post.I16(em / 20);
    for (int i = 0; i < 5; ++i) post.U32(0);
    tables["post"] = std::move(post.bytes);

    // The directory, tables in the order of their tags, then the tables.
    TableBytes file;
    const auto [power, log] = PowerBelow(static_cast<uint32_t>(tables.size()));
    file.U32(0x00010000), file.U16(static_cast<uint32_t>(tables.size()));
    file.U16(16 * power), file.U16(log), file.U16(static_cast<uint32_t>(16 * tables.size() - 16 * power));
    // The first table follows the 12-byte header and the 16-byte directory entries. Both are
    // multiples of 4, so padding the tables is enough to keep each one aligned.
    size_t offset = 12 + 16 * tables.size();
    size_t headAt = 0;
    for (const auto& [tag, data] : tables) {
        file.Tag(tag.c_str());
        file.U32(CheckSum(data, 0, data.size()));
        file.U32(static_cast<uint32_t>(offset)), file.U32(static_cast<uint32_t>(data.size()));
        if (tag == "head") headAt = offset;
        // The entry above states the unpadded length, while the offset moves on by the padded one.
        // This has to match Pad4 in the next loop, or the directory would point to the wrong
        // places.
        offset += (data.size() + 3) / 4 * 4;
    }
    for (const auto& [tag, data] : tables) {
        file.bytes.insert(file.bytes.end(), data.begin(), data.end());
        file.Pad4();
    }
    // The field lies 8 bytes into head and counted as 0 in the sum, so storing the difference
    // brings the sum of the whole file to 0xB1B0AFBA, modulo 2^32.
    file.PutU32At(headAt + 8, 0xB1B0AFBAu - CheckSum(file.bytes, 0, file.bytes.size()));
    return std::move(file.bytes);
}

}  // namespace marblewick
