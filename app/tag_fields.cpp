#include "app/tag_fields.h"

#include "app/action_fields.h"

#include "platform/code_page.h"
#include "swf/tags/bitmap_tags.h"
#include "swf/tags/do_action.h"
#include "swf/tags/edit_text.h"
#include "swf/tags/font_tags.h"
#include "swf/tags/frame_tags.h"
#include "swf/tags/place_object.h"
#include "swf/tags/protect.h"
#include "swf/tags/shape_tags.h"
#include "swf/tags/sound_tags.h"
#include "swf/tags/sprite_tags.h"
#include "swf/tags/tag_factory.h"
#include "swf/tags/video_tags.h"
#include "swf/actions/byte_code_action.h"
#include "swf/tags/text_tags.h"

namespace marblewick {
namespace {

Json DescribeRGB(const TSWFRGB& color) { return Json{{"R", color.R}, {"G", color.G}, {"B", color.B}}; }

Json DescribeRGBA(const TSWFRGBA& color) {
    return Json{{"R", color.R}, {"G", color.G}, {"B", color.B}, {"A", color.A}};
}

Json DescribeMatrix(const TSWFMatrix& m) {
    Json out;
    out["HasScale"] = m.HasScale;
    if (m.HasScale) out["ScaleX"] = m.ScaleX, out["ScaleY"] = m.ScaleY;
    out["HasRotate"] = m.HasRotate;
    if (m.HasRotate) out["RotateSkew0"] = m.RotateSkew0, out["RotateSkew1"] = m.RotateSkew1;
    out["TranslateX"] = m.TranslateX;
    out["TranslateY"] = m.TranslateY;
    return out;
}

Json DescribeFillStyle(const TSWFFillStyle& style) {
    Json out{{"FillStyleType", style.FillStyleType}};
    if (const auto* solid = dynamic_cast<const TSWFColorFill*>(&style)) {
        out["Color"] = DescribeRGBA(solid->Color);
    } else if (const auto* image = dynamic_cast<const TSWFImageFill*>(&style)) {
        out["BitmapID"] = image->BitmapID;
        out["BitmapMatrix"] = DescribeMatrix(image->BitmapMatrix);
    } else if (const auto* gradient = dynamic_cast<const TSWFGradientFill*>(&style)) {
        out["GradientMatrix"] = DescribeMatrix(gradient->GradientMatrix);
        Json entries = Json::array();
        for (int i = 1; i <= gradient->GradientCount; ++i) {
            const TSWFRGBA* color = gradient->GradientColor(i);
            entries.push_back(Json{{"Ratio", gradient->Ratio[i - 1]}, {"Color", color ? DescribeRGBA(*color) : Json()}});
        }
        out["Gradient"] = entries;
    }
    return out;
}

Json DescribeLineStyle(const TSWFLineStyle& style) {
    return Json{{"Width", style.Width}, {"Color", DescribeRGBA(style.Color)}};
}

void DescribeStyleArrays(const TSWFFillStyles& fills, const TSWFLineStyles& lines, Json& out) {
    Json fillList = Json::array();
    for (const auto& style : fills) fillList.push_back(DescribeFillStyle(*style));
    Json lineList = Json::array();
    for (const auto& style : lines) lineList.push_back(DescribeLineStyle(*style));
    out["FillStyles"] = fillList;
    out["LineStyles"] = lineList;
}

// Text the file stores as UTF-8 from version 6 on, else as Windows-1252.
std::string StoredText(const std::string& bytes, uint8_t version) {
    return version >= 6 ? Utf16ToUtf8(Utf8ToUtf16(bytes)) : AnsiToUtf8(bytes);
}

Json DescribeGlyph(const TSWFShapeRecords& glyph, const DescribeOptions& options) {
    if (options.Detailed) {
        const TSWFShapeRecords* records = &glyph;
        return Json{{"Records", DescribeList(options.Lists, glyph.size(),
                                             [records](size_t i) { return DescribeShapeRecord(*(*records)[i]); })}};
    }
    int changes = 0, straight = 0, curved = 0;
    for (const auto& record : glyph) {
        changes += record->ShapeRecordKind == shapeStyleChange;
        straight += record->ShapeRecordKind == shapeStraightEdge;
        curved += record->ShapeRecordKind == shapeCurvedEdge;
    }
    return Json{{"Records", glyph.size()}, {"StyleChanges", changes}, {"StraightEdges", straight}, {"CurvedEdges", curved}};
}

void DescribeShape(const TSWFDefineShape& shape, Json& out, const DescribeOptions& options) {
    out["ShapeId"] = shape.ShapeId;
    out["ShapeBounds"] = DescribeRect(shape.ShapeBounds.ToTRect());
    DescribeStyleArrays(shape.FillStyles, shape.LineStyles, out);
    Json records = DescribeGlyph(shape.ShapeRecords, options);
    out["ShapeRecords"] = options.Detailed ? records["Records"] : records;
}

void DescribeBitmap(const TSWFObject& tag, Json& out) {
    if (const auto* lossless = dynamic_cast<const TSWFDefineBitsLossless*>(&tag)) {
        out["CharacterID"] = lossless->CharacterID;
        out["BitmapFormat"] = lossless->BitmapFormat;
        out["BitmapWidth"] = lossless->BitmapWidth;
        out["BitmapHeight"] = lossless->BitmapHeight;
        if (lossless->BitmapFormat == bitmapColorMapped) {
            out["BitmapColorTableSize"] = lossless->BitmapColorTableSize;
            out["ColorCount"] = lossless->ColorCount();
        }
        out["ZlibBitmapDataSize"] = lossless->ZlibBitmapData.size();
    } else if (const auto* jpeg = dynamic_cast<const TSWFDefineBitsJPEG2*>(&tag)) {
        out["CharacterID"] = jpeg->CharacterID;
        out["ImageFormat"] = "JPEG";
        if (const auto size = FindJpegFrameSize(jpeg->ImageData)) {
            out["Width"] = size->Width;
            out["Height"] = size->Height;
            out["Components"] = size->Components;
        }
        out["ImageDataSize"] = jpeg->ImageData.size();
    }
}

void DescribeSprite(const TSWFDefineSprite& sprite, Json& out, const DescribeOptions& options) {
    out["SpriteID"] = sprite.SpriteID;
    out["FrameCount"] = sprite.FrameCount;
    if (sprite.ShownFrames() != sprite.FrameCount) out["ShownFrames"] = sprite.ShownFrames();
    const TSWFDefineSprite* source = &sprite;
    out["ControlTags"] = DescribeList(options.Lists, sprite.ControlTags.size(), [source, options](size_t i) {
        const auto& tag = dynamic_cast<const TSWFObject&>(*source->ControlTags[i]);
        Json entry{{"TagID", tag.TagID}, {"TagName", TagCodeName(tag.TagID)}, {"BodySize", tag.BodySize}};
        DescribeTagFields(tag, entry, options);
        return entry;
    });
}

void DescribeFont(const TSWFDefineFont& font, Json& out, const DescribeOptions& options) {
    out["FontID"] = font.FontID;
    const auto* font2 = dynamic_cast<const TSWFDefineFont2*>(&font);
    if (font2) {
        out["FontFlagsHasLayout"] = font2->FontFlagsHasLayout;
        out["FontFlagsShiftJIS"] = font2->FontFlagsShiftJIS;
        out["FontFlagsSmallText"] = font2->FontFlagsSmallText;
        out["FontFlagsANSI"] = font2->FontFlagsANSI;
        out["FontFlagsWideOffsets"] = font2->FontFlagsWideOffsets;
        out["FontFlagsWideCodes"] = font2->FontFlagsWideCodes;
        out["FontFlagsItalic"] = font2->FontFlagsItalic;
        out["FontFlagsBold"] = font2->FontFlagsBold;
        out["LanguageCode"] = font2->LanguageCode;
        out["FontName"] = StoredText(font2->FontName, options.Version);
        out["NumGlyphs"] = font2->CodeTable.size();
        out["CodeTable"] = font2->CodeTable;
        if (font2->FontFlagsHasLayout) {
            out["FontAscent"] = font2->FontAscent;
            out["FontDescent"] = font2->FontDescent;
            out["FontLeading"] = font2->FontLeading;
            out["FontAdvanceTable"] = font2->FontAdvanceTable;
            out["FontBoundsTable"] = DescribeList(options.Lists, font2->FontBoundsTable.size(), [font2](size_t i) {
                return DescribeRect(font2->FontBoundsTable[i].ToTRect());
            });
            out["KerningCount"] = font2->KerningCount;
            out["KerningTable"] = DescribeList(options.Lists, font2->KerningTable.size(), [font2](size_t i) {
                const auto& pair = font2->KerningTable[i];
                return Json{{"Code1", pair.Code1}, {"Code2", pair.Code2}, {"Adjustment", pair.Adjustment}};
            });
        }
    }
    const TSWFDefineFont* source = &font;
    out["GlyphShapeTable"] = DescribeList(options.Lists, font.GlyphShapeTable.size(), [source, options](size_t i) {
        return DescribeGlyph(*source->GlyphShapeTable[i], options);
    });
}

Json DescribeTextRecord(const TSWFTextRecord& record, LazyLists* lists) {
    Json r;
    if (record.HasFont) r["FontID"] = record.FontID, r["TextHeight"] = record.TextHeight;
    if (record.HasColor && record.TextColor()) r["TextColor"] = DescribeRGBA(*record.TextColor());
    if (record.HasXOffset) r["XOffset"] = record.XOffset;
    if (record.HasYOffset) r["YOffset"] = record.YOffset;
    const TSWFTextRecord* source = &record;
    r["GlyphEntries"] = DescribeList(lists, record.GlyphEntries.size(), [source](size_t i) {
        const auto& entry = source->GlyphEntries[i];
        return Json{{"GlyphIndex", entry.GlyphIndex}, {"GlyphAdvance", entry.GlyphAdvance}};
    });
    return r;
}

void DescribeStaticText(const TSWFDefineText& text, Json& out, LazyLists* lists) {
    out["CharacterID"] = text.CharacterID;
    out["TextBounds"] = DescribeRect(text.TextBounds.ToTRect());
    out["TextMatrix"] = DescribeMatrix(text.TextMatrix);
    out["GlyphBits"] = text.GlyphBits;
    out["AdvanceBits"] = text.AdvanceBits;
    const TSWFDefineText* source = &text;
    out["TextRecords"] = DescribeList(lists, text.TextRecords.size(), [source, lists](size_t i) {
        return DescribeTextRecord(*source->TextRecords[i], lists);
    });
}

void DescribeEditText(const TSWFDefineEditText& text, Json& out, uint8_t version) {
    out["CharacterID"] = text.CharacterID;
    out["Bounds"] = DescribeRect(text.Bounds.ToTRect());
    for (const auto& [name, flag] : std::initializer_list<std::pair<const char*, bool>>{
             {"HasText", text.HasText}, {"WordWrap", text.WordWrap}, {"Multiline", text.Multiline},
             {"Password", text.Password}, {"ReadOnly", text.ReadOnly}, {"HasTextColor", text.HasTextColor},
             {"HasMaxLength", text.HasMaxLength}, {"HasFont", text.HasFont}, {"AutoSize", text.AutoSize},
             {"HasLayout", text.HasLayout}, {"NoSelect", text.NoSelect}, {"Border", text.Border},
             {"HTML", text.HTML}, {"UseOutlines", text.UseOutlines}}) {
        out[name] = flag;
    }
    if (text.HasFont) out["FontID"] = text.FontID, out["FontHeight"] = text.FontHeight;
    if (text.HasTextColor && text.TextColor()) out["TextColor"] = DescribeRGBA(*text.TextColor());
    if (text.HasMaxLength) out["MaxLength"] = text.MaxLength;
    if (text.HasLayout) {
        out["Align"] = text.Align;
        out["LeftMargin"] = text.LeftMargin;
        out["RightMargin"] = text.RightMargin;
        out["Indent"] = text.Indent;
        out["Leading"] = text.Leading;
    }
    out["VariableName"] = StoredText(text.VariableName, version);
    // From version 6 on the initial text is UTF-8, except HTML text from the
    // 8-bit form, which keeps its code page bytes: take what decodes.
    if (text.HasText) {
        const std::string& bytes = text.InitialText;
        const bool validUtf8 = Utf16ToUtf8(Utf8ToUtf16(bytes)) == bytes;
        const bool utf8 = version >= 6 && (!text.HTML || validUtf8);
        out["InitialText"] = utf8 ? Utf16ToUtf8(Utf8ToUtf16(text.InitialText)) : AnsiToUtf8(text.InitialText);
    }
}

Json DescribeColorTransform(const TSWFColorTransform& t) {
    Json out{{"HasAdd", t.HasAdd}, {"HasMult", t.HasMult}, {"HasAlpha", t.HasAlpha}};
    if (t.HasMult) {
        out["RedMult"] = t.RedMult, out["GreenMult"] = t.GreenMult, out["BlueMult"] = t.BlueMult;
        if (t.HasAlpha) out["AlphaMult"] = t.AlphaMult;
    }
    if (t.HasAdd) {
        out["RedAdd"] = t.RedAdd, out["GreenAdd"] = t.GreenAdd, out["BlueAdd"] = t.BlueAdd;
        if (t.HasAlpha) out["AlphaAdd"] = t.AlphaAdd;
    }
    return out;
}

Json DescribeClipEvents(TSWFClipEvents events) {
    static const char* names[] = {"ClipEventKeyUp", "ClipEventKeyDown", "ClipEventMouseUp", "ClipEventMouseDown",
                                  "ClipEventMouseMove", "ClipEventUnload", "ClipEventEnterFrame", "ClipEventLoad",
                                  "ClipEventDragOver", "ClipEventRollOut", "ClipEventRollOver",
                                  "ClipEventReleaseOutside", "ClipEventRelease", "ClipEventPress",
                                  "ClipEventInitialize", "ClipEventData", "ClipEventConstruct",
                                  "ClipEventKeyPress", "ClipEventDragOut"};
    Json out = Json::array();
    for (int bit = 0; bit < 19; ++bit) {
        if (events & (1u << bit)) out.push_back(names[bit]);
    }
    return out;
}

void DescribePlacement(const TSWFPlaceObject2& place, Json& out, uint8_t version, LazyLists* lists) {
    out["PlaceFlagMove"] = place.PlaceFlagMove;
    out["Depth"] = place.Depth;
    if (place.PlaceFlagHasCharacter) out["CharacterID"] = place.CharacterID;
    if (place.PlaceFlagHasMatrix && place.Matrix()) out["Matrix"] = DescribeMatrix(*place.Matrix());
    if (place.PlaceFlagHasColorTransform && place.ColorTransform()) {
        out["ColorTransform"] = DescribeColorTransform(*place.ColorTransform());
    }
    if (place.PlaceFlagHasRatio) out["Ratio"] = place.Ratio;
    if (place.PlaceFlagHasName) out["Name"] = AnsiToUtf8(place.Name);
    if (place.PlaceFlagHasClipDepth) out["ClipDepth"] = place.ClipDepth;
    if (place.PlaceFlagHasClipActions && place.ClipActions()) {
        const TSWFClipActions* actions = place.ClipActions();
        const Json records = DescribeList(lists, actions->ClipActionRecords.size(), [actions, version, lists](size_t i) {
            const auto& record = *actions->ClipActionRecords[i];
            Json r{{"EventFlags", DescribeClipEvents(record.EventFlags)}};
            if (record.EventFlags & ClipEventKeyPress) r["KeyCode"] = record.KeyCode;
            r["Actions"] = DescribeActions(record.Actions, version, lists);
            return r;
        });
        out["ClipActions"] = Json{{"AllEventFlags", DescribeClipEvents(actions->AllEventFlags)},
                                  {"ClipActionRecords", records}};
    }
}

void DescribeSoundFormat(Json& out, const char* prefix, uint8_t format, uint8_t rate, bool size, bool type) {
    const std::string p = prefix;
    out[p + (p == "Sound" ? "Format" : "Compression")] = format;
    out[p + "Rate"] = rate;
    out[p + "Size"] = size;
    out[p + "Type"] = type;
}

void DescribeSoundInfo(const TSWFSoundInfo& info, Json& out) {
    out["SyncStop"] = info.SyncStop;
    out["SyncNoMultiple"] = info.SyncNoMultiple;
    out["HasEnvelope"] = info.HasEnvelope;
    out["HasLoops"] = info.HasLoops;
    out["HasOutPoint"] = info.HasOutPoint;
    out["HasInPoint"] = info.HasInPoint;
    if (info.HasInPoint) out["InPoint"] = info.InPoint;
    if (info.HasOutPoint) out["OutPoint"] = info.OutPoint;
    if (info.HasLoops) out["LoopCount"] = info.LoopCount;
    if (info.HasEnvelope) {
        Json points = Json::array();
        for (const auto& point : info.Envelope) {
            points.push_back(Json{{"Pos44", point.Pos44}, {"LeftLevel", point.LeftLevel}, {"RightLevel", point.RightLevel}});
        }
        out["Envelope"] = points;
    }
}

bool DescribeSoundTag(const TSWFObject& tag, Json& out) {
    if (const auto* sound = dynamic_cast<const TSWFDefineSound*>(&tag)) {
        out["SoundId"] = sound->SoundId;
        DescribeSoundFormat(out, "Sound", sound->SoundFormat, sound->SoundRate, sound->SoundSize, sound->SoundType);
        out["SoundSampleCount"] = sound->SoundSampleCount;
        if (sound->SoundFormat == soundMP3) out["SeekSamples"] = sound->SeekSamples;
        out["DataSize"] = sound->DataSize;
        return true;
    }
    if (const auto* start = dynamic_cast<const TSWFStartSound*>(&tag)) {
        out["SoundId"] = start->SoundId;
        Json info;
        DescribeSoundInfo(start->SoundInfo, info);
        out["SoundInfo"] = info;
        return true;
    }
    if (const auto* head = dynamic_cast<const TSWFSoundStreamHead*>(&tag)) {
        out["PlaybackSoundRate"] = head->PlaybackSoundRate;
        out["PlaybackSoundSize"] = head->PlaybackSoundSize;
        out["PlaybackSoundType"] = head->PlaybackSoundType;
        DescribeSoundFormat(out, "StreamSound", head->StreamSoundCompression, head->StreamSoundRate,
                            head->StreamSoundSize, head->StreamSoundType);
        out["StreamSoundSampleCount"] = head->StreamSoundSampleCount;
        if (head->StreamSoundCompression == soundMP3 && head->HasLatencySeek) out["LatencySeek"] = head->LatencySeek;
        return true;
    }
    if (const auto* block = dynamic_cast<const TSWFSoundStreamBlock*>(&tag)) {
        if (block->IsMP3) {
            out["SampleCount"] = block->SampleCount;
            out["SeekSamples"] = block->SeekSamples;
        }
        out["DataSize"] = block->DataSize;
        return true;
    }
    if (const auto* stream = dynamic_cast<const TSWFDefineVideoStream*>(&tag)) {
        out["CharacterID"] = stream->CharacterID;
        out["NumFrames"] = stream->NumFrames;
        out["Width"] = stream->Width;
        out["Height"] = stream->Height;
        out["VideoFlagsDeblocking"] = stream->VideoFlagsDeblocking;
        out["VideoFlagsSmoothing"] = stream->VideoFlagsSmoothing;
        out["CodecID"] = stream->CodecID;
        return true;
    }
    if (const auto* frame = dynamic_cast<const TSWFVideoFrame*>(&tag)) {
        out["StreamID"] = frame->StreamID;
        out["FrameNum"] = frame->FrameNum;
        out["DataSize"] = frame->DataSize;
        return true;
    }
    return false;
}

}  // namespace

Json DescribeRect(const TRect& rect) {
    return Json{{"Xmin", rect.Left}, {"Xmax", rect.Right}, {"Ymin", rect.Top}, {"Ymax", rect.Bottom}};
}

Json DescribeShapeRecord(const TSWFShapeRecord& record) {
    switch (record.ShapeRecordKind) {
        case shapeEnd:
            return Json{{"Kind", "End"}};
        case shapeStraightEdge: {
            const auto& edge = static_cast<const TSWFStraightEdgeRecord&>(record);
            return Json{{"Kind", "StraightEdge"}, {"DeltaX", edge.DeltaX}, {"DeltaY", edge.DeltaY}};
        }
        case shapeCurvedEdge: {
            const auto& curve = static_cast<const TSWFCurvedEdgeRecord&>(record);
            return Json{{"Kind", "CurvedEdge"},
                        {"ControlDeltaX", curve.ControlDeltaX},
                        {"ControlDeltaY", curve.ControlDeltaY},
                        {"AnchorDeltaX", curve.AnchorDeltaX},
                        {"AnchorDeltaY", curve.AnchorDeltaY}};
        }
        default: {
            const auto& change = static_cast<const TSWFStyleChangeRecord&>(record);
            Json out{{"Kind", "StyleChange"}, {"StateMoveTo", change.StateMoveTo}};
            if (change.StateMoveTo) out["DeltaX"] = change.DeltaX, out["DeltaY"] = change.DeltaY;
            out["StateFillStyle0"] = change.StateFillStyle0;
            if (change.StateFillStyle0) out["Fill0Id"] = change.Fill0Id;
            out["StateFillStyle1"] = change.StateFillStyle1;
            if (change.StateFillStyle1) out["Fill1Id"] = change.Fill1Id;
            out["StateLineStyle"] = change.StateLineStyle;
            if (change.StateLineStyle) out["LineId"] = change.LineId;
            out["StateNewStyles"] = change.StateNewStyles;
            if (change.StateNewStyles) {
                DescribeStyleArrays(change.FillStyles(), change.LineStyles(), out);
                out["FillBits"] = change.FillBits;
                out["LineBits"] = change.LineBits;
            }
            return out;
        }
    }
}

bool DescribeTagFields(const TSWFObject& tag, Json& out, const DescribeOptions& options) {
    if (dynamic_cast<const TSWFShowFrame*>(&tag)) return true;
    if (const auto* background = dynamic_cast<const TSWFSetBackgroundColor*>(&tag)) {
        out["Color"] = DescribeRGB(background->Color);
        return true;
    }
    if (const auto* label = dynamic_cast<const TSWFFrameLabel*>(&tag)) {
        out["Name"] = AnsiForJson(label->Name);
        out["NamedAnchor"] = label->NamedAnchor;
        return true;
    }
    if (const auto* text = dynamic_cast<const TSWFDefineText*>(&tag)) {
        DescribeStaticText(*text, out, options.Lists);
        return true;
    }
    if (const auto* field = dynamic_cast<const TSWFDefineEditText*>(&tag)) {
        DescribeEditText(*field, out, options.Version);
        return true;
    }
    if (const auto* protect = dynamic_cast<const TSWFProtect*>(&tag)) {
        if (!protect->PasswordHash.empty()) out["PasswordHash"] = AnsiForJson(protect->PasswordHash);
        return true;
    }
    if (const auto* script = dynamic_cast<const TSWFDoAction*>(&tag)) {
        out["Actions"] = DescribeActions(script->Actions(), options.Version, options.Lists);
        return true;
    }
    if (const auto* place = dynamic_cast<const TSWFPlaceObject2*>(&tag)) {
        DescribePlacement(*place, out, options.Version, options.Lists);
        return true;
    }
    if (const auto* font = dynamic_cast<const TSWFDefineFont*>(&tag)) {
        DescribeFont(*font, out, options);
        return true;
    }
    if (const auto* shape = dynamic_cast<const TSWFDefineShape*>(&tag)) {
        DescribeShape(*shape, out, options);
        return true;
    }
    if (dynamic_cast<const TSWFDefineBitsLossless*>(&tag) || dynamic_cast<const TSWFDefineBitsJPEG2*>(&tag)) {
        DescribeBitmap(tag, out);
        return true;
    }
    if (const auto* sprite = dynamic_cast<const TSWFDefineSprite*>(&tag)) {
        DescribeSprite(*sprite, out, options);
        return true;
    }
    return DescribeSoundTag(tag, out);
}

}  // namespace marblewick
