#include "app/record_fields.h"

#include <algorithm>
#include <set>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/bitmap_tags.h>
#include "platform/code_page.h"
#include <marblewick/swf/tags/do_action.h>
#include <marblewick/swf/tags/edit_text.h>
#include <marblewick/swf/tags/font_tags.h>
#include <marblewick/swf/tags/frame_tags.h>
#include <marblewick/swf/tags/text_tags.h>
#include <marblewick/swf/tags/place_object.h>
#include <marblewick/swf/tags/protect.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/video_tags.h>
#include <marblewick/swf/tags/shape_tags.h>
#include <marblewick/swf/tags/sprite_tags.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick {

namespace {


std::string ShownText(const std::string& bytes, TextCoding coding) {
    switch (coding) {
        case TextCoding::Ansi:
            return AnsiToUtf8(bytes);
        case TextCoding::Utf8:
            return Utf16ToUtf8(Utf8ToUtf16(bytes));
        default:
            return IsUtf8(bytes) ? bytes : AnsiToUtf8(bytes);
    }
}

std::string StoredBytes(const std::string& text, TextCoding coding) {
    if (coding == TextCoding::Ansi) return Utf16ToAnsi(Utf8ToUtf16(text));
    if (coding != TextCoding::Html) return text;
    const std::string ansi = Utf16ToAnsi(Utf8ToUtf16(text));
    return !IsUtf8(ansi) && AnsiToUtf8(ansi) == text ? ansi : text;
}

}  // namespace

TextCoding StoredCoding(uint8_t version) { return version >= 6 ? TextCoding::Utf8OrAnsi : TextCoding::Utf8; }

void StoredText(FieldVisitor& v, const char* name, std::string& text, uint8_t version) {
    CodedText(v, name, text, StoredCoding(version));
}

void CodedText(FieldVisitor& v, const char* name, std::string& bytes, TextCoding coding) {
    std::string text;
    if (!v.Building()) {
        text = ShownText(bytes, coding);
        if (StoredBytes(text, coding) != bytes) v.Lossy();
    }
    Field(v, name, text);
    if (v.Building()) bytes = StoredBytes(text, coding);
}

void CodedTexts(FieldVisitor& v, const char* name, std::vector<std::string>& texts, TextCoding coding) {
    std::vector<std::string> shown;
    if (!v.Building()) {
        for (const auto& bytes : texts) {
            shown.push_back(ShownText(bytes, coding));
            if (StoredBytes(shown.back(), coding) != bytes) v.Lossy();
        }
    }
    v.Texts(name, shown);
    if (!v.Building()) return;
    texts.clear();
    for (const auto& text : shown) texts.push_back(StoredBytes(text, coding));
}

void VisitRect(FieldVisitor& v, TSWFRect& rect) {
    Field(v, "Xmin", rect.Xmin);
    Field(v, "Xmax", rect.Xmax);
    Field(v, "Ymin", rect.Ymin);
    Field(v, "Ymax", rect.Ymax);
}

void VisitRGB(FieldVisitor& v, TSWFRGB& color) {
    Field(v, "R", color.R);
    Field(v, "G", color.G);
    Field(v, "B", color.B);
}

void VisitRGBA(FieldVisitor& v, TSWFRGBA& color) {
    VisitRGB(v, color);
    uint8_t alpha = color.A;
    Field(v, "A", alpha);
    if (v.Building()) color.A = alpha;
}

void VisitMatrix(FieldVisitor& v, TSWFMatrix& m) {
    Field(v, "HasScale", m.HasScale);
    if (m.HasScale) Field(v, "ScaleX", m.ScaleX), Field(v, "ScaleY", m.ScaleY);
    Field(v, "HasRotate", m.HasRotate);
    if (m.HasRotate) Field(v, "RotateSkew0", m.RotateSkew0), Field(v, "RotateSkew1", m.RotateSkew1);
    Field(v, "TranslateX", m.TranslateX);
    Field(v, "TranslateY", m.TranslateY);
}

namespace {

template <typename Vector>
std::function<void(size_t)> Resizer(Vector& list) {
    return [&list](size_t count) { list.resize(count); };
}

void VisitFillStyle(FieldVisitor& v, std::unique_ptr<TSWFFillStyle>& style) {
    uint8_t type = style ? style->FillStyleType : 0;
    Field(v, "FillStyleType", type);
    if (v.Building()) {
        try {
            style = CreateFillStyle(type);
        } catch (const FormatError& error) {
            throw BuildError("FillStyleType", error.Reason());
        }
    }
    if (auto* solid = dynamic_cast<TSWFColorFill*>(style.get())) {
        v.Object("Color", [solid](FieldVisitor& c) { VisitRGBA(c, solid->Color); });
    } else if (auto* image = dynamic_cast<TSWFImageFill*>(style.get())) {
        Field(v, "BitmapID", image->BitmapID);
        v.Object("BitmapMatrix", [image](FieldVisitor& m) { VisitMatrix(m, image->BitmapMatrix); });
    } else if (auto* gradient = dynamic_cast<TSWFGradientFill*>(style.get())) {
        v.Object("GradientMatrix", [gradient](FieldVisitor& m) { VisitMatrix(m, gradient->GradientMatrix); });
        v.List(
            "Gradient", gradient->GradientCount,
            [gradient](size_t count) {
                if (count > TSWFGradientFill::kMaxEntries) throw BuildError("Gradient", "at most 8 entries");
                gradient->GradientCount = static_cast<uint8_t>(count);
            },
            [gradient](FieldVisitor& e, size_t i) {
                Field(e, "Ratio", gradient->Ratio[i]);
                e.Object("Color", [&](FieldVisitor& c) { VisitRGBA(c, gradient->GetGradientColor(static_cast<int>(i + 1))); });
            });
    }
}

}  // namespace

void VisitFillStyles(FieldVisitor& v, const char* name, TSWFFillStyles& styles) {
    v.List(name, styles.size(), Resizer(styles), [&styles](FieldVisitor& e, size_t i) { VisitFillStyle(e, styles[i]); });
}

void VisitLineStyles(FieldVisitor& v, const char* name, TSWFLineStyles& styles) {
    v.List(
        name, styles.size(),
        [&styles](size_t count) {
            styles.resize(count);
            for (auto& style : styles) style = std::make_unique<TSWFLineStyle>();
        },
        [&styles](FieldVisitor& e, size_t i) {
            Field(e, "Width", styles[i]->Width);
            e.Object("Color", [&](FieldVisitor& c) { VisitRGBA(c, styles[i]->Color); });
        });
}

namespace {

const char* const kShapeRecordKinds[] = {"End", "StyleChange", "StraightEdge", "CurvedEdge"};

void VisitShapeRecordEntry(FieldVisitor& v, std::unique_ptr<TSWFShapeRecord>& record) {
    std::string kind = record ? kShapeRecordKinds[record->ShapeRecordKind] : "";
    if (v.Building()) {
        Field(v, "Kind", kind);
        if (kind == "End") {
            record = std::make_unique<TSWFEndShapeRecord>();
        } else if (kind == "StyleChange") {
            record = std::make_unique<TSWFStyleChangeRecord>();
        } else if (kind == "StraightEdge") {
            record = std::make_unique<TSWFStraightEdgeRecord>();
        } else if (kind == "CurvedEdge") {
            record = std::make_unique<TSWFCurvedEdgeRecord>();
        } else {
            throw BuildError("Kind", "'" + kind + "' is none of End, StyleChange, StraightEdge, CurvedEdge");
        }
    }
    VisitShapeRecord(v, *record);
}

}  // namespace

void VisitShapeRecord(FieldVisitor& v, TSWFShapeRecord& shapeRecord) {
    if (!v.Building()) {
        std::string kind = kShapeRecordKinds[shapeRecord.ShapeRecordKind];
        Field(v, "Kind", kind);
    }
    TSWFShapeRecord* record = &shapeRecord;
    switch (record->ShapeRecordKind) {
        case shapeStraightEdge: {
            auto& edge = static_cast<TSWFStraightEdgeRecord&>(*record);
            Field(v, "DeltaX", edge.DeltaX);
            Field(v, "DeltaY", edge.DeltaY);
            break;
        }
        case shapeCurvedEdge: {
            auto& curve = static_cast<TSWFCurvedEdgeRecord&>(*record);
            Field(v, "ControlDeltaX", curve.ControlDeltaX);
            Field(v, "ControlDeltaY", curve.ControlDeltaY);
            Field(v, "AnchorDeltaX", curve.AnchorDeltaX);
            Field(v, "AnchorDeltaY", curve.AnchorDeltaY);
            break;
        }
        case shapeStyleChange: {
            auto& change = static_cast<TSWFStyleChangeRecord&>(*record);
            Field(v, "StateMoveTo", change.StateMoveTo);
            if (change.StateMoveTo) Field(v, "DeltaX", change.DeltaX), Field(v, "DeltaY", change.DeltaY);
            Field(v, "StateFillStyle0", change.StateFillStyle0);
            if (change.StateFillStyle0) Field(v, "Fill0Id", change.Fill0Id);
            Field(v, "StateFillStyle1", change.StateFillStyle1);
            if (change.StateFillStyle1) Field(v, "Fill1Id", change.Fill1Id);
            Field(v, "StateLineStyle", change.StateLineStyle);
            if (change.StateLineStyle) Field(v, "LineId", change.LineId);
            Field(v, "StateNewStyles", change.StateNewStyles);
            if (change.StateNewStyles) {
                VisitFillStyles(v, "FillStyles", change.GetFillStyles());
                VisitLineStyles(v, "LineStyles", change.GetLineStyles());
                // The writer sets both from the style arrays.
                v.Derived("FillBits", [c = &change] { return c->FillBits; });
                v.Derived("LineBits", [c = &change] { return c->LineBits; });
            }
            break;
        }
        default:
            break;
    }
}

namespace {

// A summary of shape records: their count, and the count of each kind.
void ShapeRecordCounts(FieldVisitor& v, const TSWFShapeRecords& records) {
    int64_t changes = 0, straight = 0, curved = 0;
    for (const auto& record : records) {
        changes += record->ShapeRecordKind == shapeStyleChange;
        straight += record->ShapeRecordKind == shapeStraightEdge;
        curved += record->ShapeRecordKind == shapeCurvedEdge;
    }
    int64_t count = static_cast<int64_t>(records.size());
    Field(v, "Records", count);
    Field(v, "StyleChanges", changes);
    Field(v, "StraightEdges", straight);
    Field(v, "CurvedEdges", curved);
}

}  // namespace

void VisitShapeRecords(FieldVisitor& v, const char* name, TSWFShapeRecords& records) {
    if (v.Summary()) return v.Object(name, [&records](FieldVisitor& c) { ShapeRecordCounts(c, records); });
    v.List(name, records.size(), Resizer(records),
           [&records](FieldVisitor& e, size_t i) { VisitShapeRecordEntry(e, records[i]); });
}

namespace {

// Clip event flags as the names of the events set.
void ClipEvents(FieldVisitor& v, const char* name, TSWFClipEvents& events) {
    static const char* names[] = {"ClipEventKeyUp", "ClipEventKeyDown", "ClipEventMouseUp", "ClipEventMouseDown",
                                  "ClipEventMouseMove", "ClipEventUnload", "ClipEventEnterFrame", "ClipEventLoad",
                                  "ClipEventDragOver", "ClipEventRollOut", "ClipEventRollOver",
                                  "ClipEventReleaseOutside", "ClipEventRelease", "ClipEventPress",
                                  "ClipEventInitialize", "ClipEventData", "ClipEventConstruct",
                                  "ClipEventKeyPress", "ClipEventDragOut"};
    std::vector<std::string> set;
    for (int bit = 0; bit < 19; ++bit) {
        if (events & (1u << bit)) set.push_back(names[bit]);
    }
    v.Texts(name, set);
    if (!v.Building()) return;
    events = 0;
    for (const auto& event : set) {
        const auto found = std::find(std::begin(names), std::end(names), event);
        if (found == std::end(names)) throw BuildError(name, "'" + event + "' is no clip event");
        events |= 1u << (found - std::begin(names));
    }
}

// Windows-1252 bytes as UTF-8 text.

// The data block of a tag, as base64.
void DataBytes(FieldVisitor& v, const char* name, TSWFDataObject& tag) {
    std::vector<uint8_t> data(tag.DataBytes().begin(), tag.DataBytes().end());
    v.Bytes(name, data);
    if (v.Building()) tag.SetOwnedData(std::move(data));
}

// Format (4 bits), rate (2), size and type as four fields named with a prefix.
void SoundFormat(FieldVisitor& v, const std::string& prefix, uint8_t& format, uint8_t& rate, bool& size, bool& type) {
    Field(v, (prefix + (prefix == "Sound" ? "Format" : "Compression")).c_str(), format);
    Field(v, (prefix + "Rate").c_str(), rate);
    Field(v, (prefix + "Size").c_str(), size);
    Field(v, (prefix + "Type").c_str(), type);
    if (v.Building() && (format > 15 || rate > 3)) throw BuildError(prefix, "format above 15 or rate above 3");
}

void VisitSoundInfo(FieldVisitor& v, TSWFSoundInfo& info) {
    Field(v, "SyncStop", info.SyncStop);
    Field(v, "SyncNoMultiple", info.SyncNoMultiple);
    Field(v, "HasEnvelope", info.HasEnvelope);
    Field(v, "HasLoops", info.HasLoops);
    Field(v, "HasOutPoint", info.HasOutPoint);
    Field(v, "HasInPoint", info.HasInPoint);
    if (info.HasInPoint) Field(v, "InPoint", info.InPoint);
    if (info.HasOutPoint) Field(v, "OutPoint", info.OutPoint);
    if (info.HasLoops) Field(v, "LoopCount", info.LoopCount);
    if (info.HasEnvelope) {
        v.List("Envelope", info.Envelope.size(), Resizer(info.Envelope), [&info](FieldVisitor& e, size_t i) {
            Field(e, "Pos44", info.Envelope[i].Pos44);
            Field(e, "LeftLevel", info.Envelope[i].LeftLevel);
            Field(e, "RightLevel", info.Envelope[i].RightLevel);
        });
    }
}

bool VisitSoundAndVideo(FieldVisitor& v, TSWFObject& tag) {
    if (auto* sound = dynamic_cast<TSWFDefineSound*>(&tag)) {
        Field(v, "SoundId", sound->SoundId);
        SoundFormat(v, "Sound", sound->SoundFormat, sound->SoundRate, sound->SoundSize, sound->SoundType);
        Field(v, "SoundSampleCount", sound->SoundSampleCount);
        if (sound->SoundFormat == soundMP3) Field(v, "SeekSamples", sound->SeekSamples);
        DataBytes(v, "Data", *sound);
        return true;
    }
    if (auto* start = dynamic_cast<TSWFStartSound*>(&tag)) {
        Field(v, "SoundId", start->SoundId);
        v.Object("SoundInfo", [start](FieldVisitor& i) { VisitSoundInfo(i, start->SoundInfo); });
        return true;
    }
    if (auto* head = dynamic_cast<TSWFSoundStreamHead*>(&tag)) {
        Field(v, "PlaybackSoundRate", head->PlaybackSoundRate);
        Field(v, "PlaybackSoundSize", head->PlaybackSoundSize);
        Field(v, "PlaybackSoundType", head->PlaybackSoundType);
        SoundFormat(v, "StreamSound", head->StreamSoundCompression, head->StreamSoundRate, head->StreamSoundSize,
                    head->StreamSoundType);
        Field(v, "StreamSoundSampleCount", head->StreamSoundSampleCount);
        if (head->StreamSoundCompression == soundMP3) {
            head->HasLatencySeek = v.Present("LatencySeek", head->HasLatencySeek);
            if (head->HasLatencySeek) Field(v, "LatencySeek", head->LatencySeek);
        }
        return true;
    }
    if (auto* block = dynamic_cast<TSWFSoundStreamBlock*>(&tag)) {
        // MP3 blocks lead with their sample count and seek.
        block->IsMP3 = v.Present("SampleCount", block->IsMP3);
        if (block->IsMP3) Field(v, "SampleCount", block->SampleCount), Field(v, "SeekSamples", block->SeekSamples);
        DataBytes(v, "Data", *block);
        return true;
    }
    if (auto* stream = dynamic_cast<TSWFDefineVideoStream*>(&tag)) {
        Field(v, "CharacterID", stream->CharacterID);
        Field(v, "NumFrames", stream->NumFrames);
        Field(v, "Width", stream->Width);
        Field(v, "Height", stream->Height);
        Field(v, "VideoFlagsDeblocking", stream->VideoFlagsDeblocking);
        Field(v, "VideoFlagsSmoothing", stream->VideoFlagsSmoothing);
        Field(v, "CodecID", stream->CodecID);
        return true;
    }
    if (auto* frame = dynamic_cast<TSWFVideoFrame*>(&tag)) {
        Field(v, "StreamID", frame->StreamID);
        Field(v, "FrameNum", frame->FrameNum);
        DataBytes(v, "Data", *frame);
        return true;
    }
    return false;
}

// From version 6 on the initial text is UTF-8, except HTML text from the
// 8-bit form, which keeps its code page bytes.
void InitialText(FieldVisitor& v, TSWFDefineEditText& field, uint8_t version) {
    CodedText(v, "InitialText", field.InitialText, version >= 6 && field.HTML ? TextCoding::Html : StoredCoding(version));
}

void VisitColorPointer(FieldVisitor& v, const char* name, bool& has, const TSWFRGBA* color,
                       const std::function<TSWFRGBA&()>& make) {
    has = v.Present(name, has && color);
    if (has) v.Object(name, [&](FieldVisitor& c) { VisitRGBA(c, v.Building() ? make() : const_cast<TSWFRGBA&>(*color)); });
}

bool VisitTexts(FieldVisitor& v, TSWFObject& tag, const FieldOptions& options) {
    if (auto* text = dynamic_cast<TSWFDefineText*>(&tag)) {
        Field(v, "CharacterID", text->CharacterID);
        v.Object("TextBounds", [text](FieldVisitor& r) { VisitRect(r, text->TextBounds); });
        v.Object("TextMatrix", [text](FieldVisitor& m) { VisitMatrix(m, text->TextMatrix); });
        // The widths of the glyph entries: computed when a document leaves
        // them out; a width given is kept (other writers may use wider
        // fields) and the writer refuses one too narrow for an entry.
        const bool glyphBits = !v.Building() || v.Present("GlyphBits", true);
        if (glyphBits) Field(v, "GlyphBits", text->GlyphBits);
        const bool advanceBits = !v.Building() || v.Present("AdvanceBits", true);
        if (advanceBits) Field(v, "AdvanceBits", text->AdvanceBits);
        v.List("TextRecords", text->TextRecords.size(),
               [text](size_t count) {
                   text->TextRecords.resize(count);
                   for (auto& record : text->TextRecords) record = std::make_unique<TSWFTextRecord>();
               },
               [text](FieldVisitor& r, size_t i) {
                   TSWFTextRecord& record = *text->TextRecords[i];
                   if ((record.HasFont = r.Present("FontID", record.HasFont))) {
                       Field(r, "FontID", record.FontID);
                       Field(r, "TextHeight", record.TextHeight);
                   }
                   VisitColorPointer(r, "TextColor", record.HasColor, record.TextColor(),
                                     [&record]() -> TSWFRGBA& { return record.GetTextColor(); });
                   if ((record.HasXOffset = r.Present("XOffset", record.HasXOffset))) Field(r, "XOffset", record.XOffset);
                   if ((record.HasYOffset = r.Present("YOffset", record.HasYOffset))) Field(r, "YOffset", record.YOffset);
                   r.List("GlyphEntries", record.GlyphEntries.size(), Resizer(record.GlyphEntries),
                          [&record](FieldVisitor& e, size_t k) {
                              Field(e, "GlyphIndex", record.GlyphEntries[k].GlyphIndex);
                              Field(e, "GlyphAdvance", record.GlyphEntries[k].GlyphAdvance);
                          });
               });
        if (v.Building()) {
            int widest = 0, widestAdvance = 0;
            for (const auto& record : text->TextRecords) {
                for (const TSWFGlyphEntry& entry : record->GlyphEntries) {
                    widest = std::max(widest, UnsignedBitCount(entry.GlyphIndex));
                    while (!FitsSignedBits(entry.GlyphAdvance, widestAdvance)) ++widestAdvance;
                }
            }
            if (!glyphBits) text->GlyphBits = static_cast<uint8_t>(widest);
            if (!advanceBits) text->AdvanceBits = static_cast<uint8_t>(widestAdvance);
        }
        return true;
    }
    if (auto* field = dynamic_cast<TSWFDefineEditText*>(&tag)) {
        Field(v, "CharacterID", field->CharacterID);
        v.Object("Bounds", [field](FieldVisitor& r) { VisitRect(r, field->Bounds); });
        for (auto [name, flag] : std::initializer_list<std::pair<const char*, bool*>>{
                 {"HasText", &field->HasText}, {"WordWrap", &field->WordWrap}, {"Multiline", &field->Multiline},
                 {"Password", &field->Password}, {"ReadOnly", &field->ReadOnly},
                 {"HasTextColor", &field->HasTextColor}, {"HasMaxLength", &field->HasMaxLength},
                 {"HasFont", &field->HasFont}, {"AutoSize", &field->AutoSize}, {"HasLayout", &field->HasLayout},
                 {"NoSelect", &field->NoSelect}, {"Border", &field->Border}, {"HTML", &field->HTML},
                 {"UseOutlines", &field->UseOutlines}}) {
            Field(v, name, *flag);
        }
        if (field->HasFont) Field(v, "FontID", field->FontID), Field(v, "FontHeight", field->FontHeight);
        if (field->HasTextColor) {
            v.Object("TextColor", [field](FieldVisitor& c) { VisitRGBA(c, field->GetTextColor()); });
        }
        if (field->HasMaxLength) Field(v, "MaxLength", field->MaxLength);
        if (field->HasLayout) {
            Field(v, "Align", field->Align);
            Field(v, "LeftMargin", field->LeftMargin);
            Field(v, "RightMargin", field->RightMargin);
            Field(v, "Indent", field->Indent);
            Field(v, "Leading", field->Leading);
        }
        StoredText(v, "VariableName", field->VariableName, options.Version);
        if (field->HasText) InitialText(v, *field, options.Version);
        return true;
    }
    return false;
}

void VisitGlyphs(FieldVisitor& v, TSWFDefineFont& font) {
    v.List("GlyphShapeTable", font.GlyphShapeTable.size(),
           [&font](size_t count) {
               for (size_t i = 0; i < count; ++i) font.AddGlyph();
           },
           [&font](FieldVisitor& g, size_t i) {
               if (g.Summary()) return ShapeRecordCounts(g, *font.GlyphShapeTable[i]);
               VisitShapeRecords(g, "Records", *font.GlyphShapeTable[i]);
           });
}

bool VisitFont(FieldVisitor& v, TSWFObject& tag, const FieldOptions& options) {
    auto* font = dynamic_cast<TSWFDefineFont*>(&tag);
    if (!font) return false;
    Field(v, "FontID", font->FontID);
    if (auto* font2 = dynamic_cast<TSWFDefineFont2*>(font)) {
        Field(v, "FontFlagsHasLayout", font2->FontFlagsHasLayout);
        Field(v, "FontFlagsShiftJIS", font2->FontFlagsShiftJIS);
        Field(v, "FontFlagsSmallText", font2->FontFlagsSmallText);
        Field(v, "FontFlagsANSI", font2->FontFlagsANSI);
        // Both width flags follow from the codes and glyphs when a document
        // leaves them out.
        const bool wideOffsets = !v.Building() || v.Present("FontFlagsWideOffsets", true);
        if (wideOffsets) Field(v, "FontFlagsWideOffsets", font2->FontFlagsWideOffsets);
        const bool wideCodes = !v.Building() || v.Present("FontFlagsWideCodes", true);
        if (wideCodes) Field(v, "FontFlagsWideCodes", font2->FontFlagsWideCodes);
        Field(v, "FontFlagsItalic", font2->FontFlagsItalic);
        Field(v, "FontFlagsBold", font2->FontFlagsBold);
        Field(v, "LanguageCode", font2->LanguageCode);
        StoredText(v, "FontName", font2->FontName, options.Version);
        v.Derived("NumGlyphs", [font2] { return static_cast<int64_t>(font2->CodeTable.size()); });
        IntegerList(v, "CodeTable", font2->CodeTable);
        if (font2->FontFlagsHasLayout) {
            Field(v, "FontAscent", font2->FontAscent);
            Field(v, "FontDescent", font2->FontDescent);
            Field(v, "FontLeading", font2->FontLeading);
            IntegerList(v, "FontAdvanceTable", font2->FontAdvanceTable);
            v.List("FontBoundsTable", font2->FontBoundsTable.size(), Resizer(font2->FontBoundsTable),
                   [font2](FieldVisitor& r, size_t i) { VisitRect(r, font2->FontBoundsTable[i]); });
            v.Derived("KerningCount", [font2] { return static_cast<int64_t>(font2->KerningTable.size()); });
            v.List("KerningTable", font2->KerningTable.size(), Resizer(font2->KerningTable),
                   [font2](FieldVisitor& k, size_t i) {
                       Field(k, "Code1", font2->KerningTable[i].Code1);
                       Field(k, "Code2", font2->KerningTable[i].Code2);
                       Field(k, "Adjustment", font2->KerningTable[i].Adjustment);
                   });
        }
        VisitGlyphs(v, *font);
        if (v.Building()) {
            if (!wideCodes) font2->FontFlagsWideCodes = options.Version >= 6 || font2->NeedsWideCodes();
            if (!wideOffsets) font2->FontFlagsWideOffsets = font2->NeedsWideOffsets();
        }
        return true;
    }
    VisitGlyphs(v, *font);
    return true;
}

}  // namespace

void VisitTagCode(FieldVisitor& v, uint16_t& code) {
    if (!v.Building()) {
        Field(v, "TagID", code);
        std::string name = TagCodeName(code);
        Field(v, "TagName", name);
        return;
    }
    std::string name;
    if (v.Present("TagName", false)) Field(v, "TagName", name);
    if (v.Present("TagID", false) || name.empty()) {
        Field(v, "TagID", code);
        if (code > 1023) throw BuildError("TagID", std::to_string(code) + " is out of range 0 to 1023");
        if (!name.empty() && name != TagCodeName(code)) {
            throw BuildError("TagName", "'" + name + "' is not the name of tag " + std::to_string(code) + " (" +
                                            TagCodeName(code) + ")");
        }
        return;
    }
    for (uint16_t known = 0; known <= 1023 && name != "Unknown"; ++known) {
        if (TagCodeName(known) == name) {
            code = known;
            return;
        }
    }
    throw BuildError("TagName", "no tag is named '" + name + "'; give its TagID");
}

bool VisitTagFields(FieldVisitor& v, TSWFObject& tag, const FieldOptions& options) {
    if (VisitTexts(v, tag, options) || VisitFont(v, tag, options)) return true;
    if (tag.TagID == tagShowFrame) return true;
    if (auto* label = dynamic_cast<TSWFFrameLabel*>(&tag)) {
        StoredText(v, "Name", label->Name, options.Version);
        Field(v, "NamedAnchor", label->NamedAnchor);
        return true;
    }
    if (auto* protect = dynamic_cast<TSWFProtect*>(&tag)) {
        if (v.Present("PasswordHash", !protect->PasswordHash.empty())) StoredText(v, "PasswordHash", protect->PasswordHash, options.Version);
        return true;
    }
    if (VisitSoundAndVideo(v, tag)) return true;
    if (auto* script = dynamic_cast<TSWFDoAction*>(&tag)) {
        VisitActions(v, "Actions", script->Actions(), options.Version);
        return true;
    }
    if (auto* background = dynamic_cast<TSWFSetBackgroundColor*>(&tag)) {
        v.Object("Color", [background](FieldVisitor& c) { VisitRGB(c, background->Color); });
        return true;
    }
    if (auto* place = dynamic_cast<TSWFPlaceObject2*>(&tag)) {
        // Each optional field is there exactly when its flag is set.
        Field(v, "PlaceFlagMove", place->PlaceFlagMove);
        Field(v, "Depth", place->Depth);
        if ((place->PlaceFlagHasCharacter = v.Present("CharacterID", place->PlaceFlagHasCharacter))) {
            Field(v, "CharacterID", place->CharacterID);
        }
        if ((place->PlaceFlagHasMatrix = v.Present("Matrix", place->PlaceFlagHasMatrix))) {
            v.Object("Matrix", [place](FieldVisitor& m) { VisitMatrix(m, place->GetMatrix()); });
        }
        if ((place->PlaceFlagHasColorTransform = v.Present("ColorTransform", place->PlaceFlagHasColorTransform))) {
            v.Object("ColorTransform", [place](FieldVisitor& c) {
                TSWFColorTransform& t = place->GetColorTransform();
                Field(c, "HasAdd", t.HasAdd);
                Field(c, "HasMult", t.HasMult);
                Field(c, "HasAlpha", t.HasAlpha);
                if (t.HasMult) {
                    Field(c, "RedMult", t.RedMult), Field(c, "GreenMult", t.GreenMult), Field(c, "BlueMult", t.BlueMult);
                    if (t.HasAlpha) Field(c, "AlphaMult", t.AlphaMult);
                }
                if (t.HasAdd) {
                    Field(c, "RedAdd", t.RedAdd), Field(c, "GreenAdd", t.GreenAdd), Field(c, "BlueAdd", t.BlueAdd);
                    if (t.HasAlpha) Field(c, "AlphaAdd", t.AlphaAdd);
                }
            });
        }
        if ((place->PlaceFlagHasRatio = v.Present("Ratio", place->PlaceFlagHasRatio))) Field(v, "Ratio", place->Ratio);
        if ((place->PlaceFlagHasName = v.Present("Name", place->PlaceFlagHasName))) {
            StoredText(v, "Name", place->Name, options.Version);
        }
        if ((place->PlaceFlagHasClipDepth = v.Present("ClipDepth", place->PlaceFlagHasClipDepth))) {
            Field(v, "ClipDepth", place->ClipDepth);
        }
        if ((place->PlaceFlagHasClipActions = v.Present("ClipActions", place->PlaceFlagHasClipActions))) {
            v.Object("ClipActions", [place, options](FieldVisitor& c) {
                TSWFClipActions& actions = place->GetClipActions();
                ClipEvents(c, "AllEventFlags", actions.AllEventFlags);
                c.List("ClipActionRecords", actions.ClipActionRecords.size(),
                       [&actions](size_t n) {
                           actions.ClipActionRecords.resize(n);
                           for (auto& record : actions.ClipActionRecords) {
                               if (!record) record = std::make_unique<TSWFClipActionRecord>();
                           }
                       },
                       [&actions, options](FieldVisitor& r, size_t i) {
                           TSWFClipActionRecord& record = *actions.ClipActionRecords[i];
                           ClipEvents(r, "EventFlags", record.EventFlags);
                           if (record.EventFlags & ClipEventKeyPress) Field(r, "KeyCode", record.KeyCode);
                           VisitActions(r, "Actions", record.Actions, options.Version);
                       });
            });
            place->ParseActions = true;
        }
        return true;
    }
    if (auto* shape = dynamic_cast<TSWFDefineShape*>(&tag)) {
        Field(v, "ShapeId", shape->ShapeId);
        v.Object("ShapeBounds", [shape](FieldVisitor& r) { VisitRect(r, shape->ShapeBounds); });
        VisitFillStyles(v, "FillStyles", shape->FillStyles);
        VisitLineStyles(v, "LineStyles", shape->LineStyles);
        VisitShapeRecords(v, "ShapeRecords", shape->ShapeRecords);
        return true;
    }
    if (auto* lossless = dynamic_cast<TSWFDefineBitsLossless*>(&tag)) {
        Field(v, "CharacterID", lossless->CharacterID);
        Field(v, "BitmapFormat", lossless->BitmapFormat);
        Field(v, "BitmapWidth", lossless->BitmapWidth);
        Field(v, "BitmapHeight", lossless->BitmapHeight);
        if (lossless->BitmapFormat == bitmapColorMapped) {
            Field(v, "BitmapColorTableSize", lossless->BitmapColorTableSize);
            v.Derived("ColorCount", [lossless] { return static_cast<int64_t>(lossless->ColorCount()); });
        }
        v.Bytes("ZlibBitmapData", lossless->ZlibBitmapData);
        return true;
    }
    if (auto* jpeg = dynamic_cast<TSWFDefineBitsJPEG2*>(&tag)) {
        Field(v, "CharacterID", jpeg->CharacterID);
        // The picture's size as its frame header gives it, for reading only.
        std::string format = "JPEG";
        if (!v.Building()) Field(v, "ImageFormat", format);
        const auto size = FindJpegFrameSize(jpeg->ImageData);
        if (size && !v.Building()) {
            v.Derived("Width", [size] { return int64_t{size->Width}; });
            v.Derived("Height", [size] { return int64_t{size->Height}; });
            v.Derived("Components", [size] { return int64_t{size->Components}; });
        }
        v.Bytes("ImageData", jpeg->ImageData);
        return true;
    }
    if (auto* sprite = dynamic_cast<TSWFDefineSprite*>(&tag)) {
        Field(v, "SpriteID", sprite->SpriteID);
        Field(v, "FrameCount", sprite->FrameCount);
        // The frames the control tags show, when they are not FrameCount.
        if (v.Building() || sprite->ShownFrames() != sprite->FrameCount) {
            v.Derived("ShownFrames", [sprite] { return static_cast<int64_t>(sprite->ShownFrames()); });
        }
        v.List("ControlTags", sprite->ControlTags.size(), Resizer(sprite->ControlTags),
               [sprite, options](FieldVisitor& e, size_t i) {
                   auto& slot = sprite->ControlTags[i];
                   uint16_t code = slot ? dynamic_cast<TSWFObject&>(*slot).TagID : 0;
                   VisitTagCode(e, code);
                   if (e.Building()) {
                       if (!IsSpriteControlTag(code)) throw BuildError("TagID", "not a tag a sprite can hold");
                       std::unique_ptr<TSWFObject> made = CreateTagForReading(code);
                       if (!made) made = std::make_unique<TSWFRawTag>(code);
                       slot = std::move(made);
                   }
                   auto& control = dynamic_cast<TSWFObject&>(*slot);
                   e.Derived("BodySize", [tag = &control] { return int64_t{tag->BodySize}; });
                   if (auto* raw = dynamic_cast<TSWFRawTag*>(&control)) {
                       e.Bytes("Body", raw->Body);
                   } else if (!VisitTagFields(e, control, options) && e.Building()) {
                       throw BuildError("TagID", TagCodeName(code) + " inside a sprite is not built yet");
                   }
               });
        return true;
    }
    return false;
}

std::vector<uint8_t> WrittenBody(TSWFObject& tag, uint8_t version) {
    MemoryStream scratch;
    TBitsEngine engine(scratch, version);
    tag.WriteTag(engine);
    const std::vector<uint8_t>& bytes = scratch.Bytes();
    const size_t header = (bytes[0] & 0x3F) == 0x3F ? 6 : 2;
    return {bytes.begin() + static_cast<std::ptrdiff_t>(header), bytes.end()};
}

std::optional<std::vector<uint8_t>> RewrittenBody(uint16_t code, uint8_t version, bool streamIsMP3,
                                                  std::span<const uint8_t> body) {
    std::unique_ptr<TSWFObject> tag = CreateTagForReading(code);
    if (!tag) return std::nullopt;
    if (auto* block = dynamic_cast<TSWFSoundStreamBlock*>(tag.get())) block->IsMP3 = streamIsMP3;
    try {
        ReadTagBody(*tag, body, version);
        FieldWalker walker;
        VisitTagFields(walker, *tag, FieldOptions{version});
        if (walker.LossySeen) return std::nullopt;
        return WrittenBody(*tag, version);
    } catch (const Error&) {
    }
    return std::nullopt;
}

bool IsRecordKey(const std::string& key) {
    static const std::set<std::string> keys = {"Offset", "TagID", "TagName", "BodySize", "HeaderSize",
                                               "Body", "Error", "UnreadBytes"};
    return keys.count(key) != 0;
}

bool FieldsDescribeBody(const Json& fields, uint16_t code, uint8_t version, bool streamIsMP3,
                        std::span<const uint8_t> body) {
    std::unique_ptr<TSWFObject> tag = CreateTagForReading(code);
    if (!tag) return false;
    if (auto* block = dynamic_cast<TSWFSoundStreamBlock*>(tag.get())) block->IsMP3 = streamIsMP3;
    Json described = Json::object();
    try {
        ReadTagBody(*tag, body, version);
        JsonDescriber describer(described, nullptr);
        VisitTagFields(describer, *tag, FieldOptions{version});
    } catch (const FormatError&) {
        return false;
    }
    Json given = Json::object();
    for (const auto& [key, value] : fields.items()) {
        if (!IsRecordKey(key)) given[key] = value;
    }
    return given == described;
}

}  // namespace marblewick
