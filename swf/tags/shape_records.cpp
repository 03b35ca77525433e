/*
 * Reads, writes, copies and visits the styles and records that make up a shape. ReadShapeRecords
 * turns a bit stream into typed records up to the end record, and WriteShapeRecords does the
 * reverse; both carry the index widths along, because new styles in a style change alter them for
 * the records that follow. Widths and line forms that differ from the writer's own choice are kept
 * in the records at reading and used again at writing while they fit. Style arrays inside a style
 * change start on a byte boundary, while the records around them are packed by the bit.
 */
#include <marblewick/swf/tags/shape_records.h>

#include "swf/core/bit_packer.h"
#include "swf/tags/shape_record_bits.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

// The alpha argument, not the color's own flag, decides which form is read. Reader and writer must
// therefore agree on it for a given style, or all that follows is read out of place.
void ReadColor(TBitsEngine& engine, TSWFRGBA& color, bool alpha) {
    if (alpha) {
        color.SetRGBA(engine.ReadRGBA());
    } else {
        color.SetRGB(engine.ReadRGB());
    }
}

void WriteColor(TBitsEngine& engine, const TSWFRGBA& color, bool alpha) {
    if (alpha) {
        engine.WriteRGBA(color.ToRGBA());
    } else {
        engine.WriteRGB(color.ToRec());
    }
}

// Counts below 255 take one byte. In the extended form 0xFF announces a word, so 300 is written as
// 0xFF and then 300, and 255 itself needs the word too. Without it 0xFF simply means 255, and a
// larger count throws before a byte of it is written.
void WriteStyleCount(TBitsEngine& engine, size_t count, bool extended, const char* what) {
    if (count < 0xFF) {
        engine.WriteByte(static_cast<uint8_t>(count));
    } else if (!extended) {
        if (count > 0xFF) {
            throw ValueError(std::to_string(count) + " " + what +
                                        " styles; this shape tag holds at most 255");
        }
        engine.WriteByte(0xFF);
    } else {
        if (count > 0xFFFF) {
            throw ValueError(std::to_string(count) + " " + what + " styles; a shape holds at most 65535");
        }
        engine.WriteByte(0xFF);
        engine.WriteWord(static_cast<uint16_t>(count));
    }
}

size_t ReadStyleCount(TBitsEngine& engine, bool extended) {
    size_t count = engine.ReadByte();
    // Without the extended form 0xFF is the count itself and no word follows.
    if (count == 0xFF && extended) count = engine.ReadWord();
    return count;
}

}  // namespace

// --- styles ------------------------------------------------------------------

TSWFLineStyle::TSWFLineStyle() = default;
TSWFLineStyle::~TSWFLineStyle() = default;

void TSWFLineStyle::Assign(const TSWFLineStyle& source) {
    Width = source.Width;
    Color.Assign(source.Color);
    Style2 = source.Style2;
    StartCapStyle = source.StartCapStyle;
    JoinStyle = source.JoinStyle;
    HasFillFlag = source.HasFillFlag;
    NoHScaleFlag = source.NoHScaleFlag;
    NoVScaleFlag = source.NoVScaleFlag;
    PixelHintingFlag = source.PixelHintingFlag;
    NoClose = source.NoClose;
    EndCapStyle = source.EndCapStyle;
    MiterLimitFactor = source.MiterLimitFactor;
    FillType.reset();
    if (source.FillType) {
        // The line style owns its fill, so the copy gets an object of its own. It has to be made
        // from the source's type, because the Assign of a fill class casts its source to that same
        // class.
        FillType = CreateFillStyle(source.FillType->FillStyleType);
        FillType->Assign(*source.FillType);
    }
}

// Tells whether the style uses anything that the short form, a width and a color, cannot hold;
// WriteStyleArrays refuses such styles where the short form is asked for. MiterLimitFactor needs
// no test, as it is written just for joinMiter, which already differs from joinRound.
bool TSWFLineStyle::NeedsStyle2() const {
    return StartCapStyle != capRound || EndCapStyle != capRound || JoinStyle != joinRound || HasFillFlag ||
           NoHScaleFlag || NoVScaleFlag || PixelHintingFlag || NoClose;
}

// Style2 and the color's HasAlpha must be set before the call, since they decide the layout and
// nothing in the stream repeats them. ReadStyleArrays sets both.
void TSWFLineStyle::ReadFromStream(TBitsEngine& engine) {
    Width = engine.ReadWord();
    if (!Style2) {
        ReadColor(engine, Color, Color.HasAlpha);
        return;
    }
    const uint8_t first = engine.ReadByte();
    const uint8_t second = engine.ReadByte();
    // A first byte of 0x68 gives start cap 1, join 2 and the fill flag, with the scaling and
    // hinting flags clear. The second byte holds NoClose and the end cap.
    StartCapStyle = first >> 6;
    JoinStyle = (first >> 4) & 3;
    HasFillFlag = first & 0x08;
    NoHScaleFlag = first & 0x04;
    NoVScaleFlag = first & 0x02;
    PixelHintingFlag = first & 0x01;
    NoClose = second & 0x04;
    EndCapStyle = second & 3;
    // The limit is in the stream for this join alone; reading it for another would shift the rest
    // of the style.
    if (JoinStyle == joinMiter) MiterLimitFactor = engine.ReadWord();
    if (HasFillFlag) {
        FillType = CreateFillStyle(engine.ReadByte());
        // Colors of the second form carry alpha, whatever the shape's other styles do. The fill
        // needs to know before it reads, as the flag sets the size of its colors.
        FillType->HasAlpha = true;
        FillType->ReadFromStream(engine);
    } else {
        Color.SetHasAlpha(true);
        ReadColor(engine, Color, true);
    }
}

void TSWFLineStyle::WriteToStream(TBitsEngine& engine) {
    engine.WriteWord(Width);
    if (!Style2) {
        WriteColor(engine, Color, Color.HasAlpha);
        return;
    }
    // Each of these has two bits in the flag bytes. A 3 would fit but is refused, and a larger
    // value would spill into its neighbors: a join of 4 shifted by 4 is 0x40, which is a start cap
    // of 1.
    if (StartCapStyle > capSquare || EndCapStyle > capSquare || JoinStyle > joinMiter) {
        throw ValueError("a line style's caps and join count 0 to 2, not " + std::to_string(StartCapStyle) + ", " +
                         std::to_string(EndCapStyle) + " and " + std::to_string(JoinStyle));
    }
    // Checked before the flags go out, since the fill is dereferenced further down.
    if (HasFillFlag && !FillType) throw ValueError("a line style asks for a fill and has none");
    engine.WriteByte(static_cast<uint8_t>(StartCapStyle << 6 | JoinStyle << 4 | (HasFillFlag ? 0x08 : 0) |
                                          (NoHScaleFlag ? 0x04 : 0) | (NoVScaleFlag ? 0x02 : 0) |
                                          (PixelHintingFlag ? 0x01 : 0)));
    engine.WriteByte(static_cast<uint8_t>((NoClose ? 0x04 : 0) | EndCapStyle));
    if (JoinStyle == joinMiter) engine.WriteWord(MiterLimitFactor);
    if (HasFillFlag) {
        FillType->HasAlpha = true;
        FillType->WriteToStream(engine);
    } else {
        WriteColor(engine, Color, true);
    }
}

void TSWFFillStyle::Assign(const TSWFFillStyle& source) {
    HasAlpha = source.HasAlpha;
    FillStyleType = source.FillStyleType;
}

// Makes the fill class that goes with a type byte and records the type in it, which tells apart
// the several gradient and image types sharing one class. Callers read the type byte themselves: a
// fill's ReadFromStream starts after it, while its WriteToStream writes it. An unknown type throws
// FormatError, which the field visitors turn into a FieldError.
std::unique_ptr<TSWFFillStyle> CreateFillStyle(uint8_t type) {
    std::unique_ptr<TSWFFillStyle> style;
    switch (type) {
        case fillSolid:
            style = std::make_unique<TSWFColorFill>();
            break;
        case fillLinearGradient:
        case fillRadialGradient:
        case fillFocalRadialGradient:
            style = std::make_unique<TSWFGradientFill>();
            break;
        case fillRepeatingBitmap:
        case fillClippedBitmap:
        case fillNonSmoothedRepeatingBitmap:
        case fillNonSmoothedClippedBitmap:
            style = std::make_unique<TSWFImageFill>();
            break;
        default:
            throw FormatError("unknown fill style type " + std::to_string(type));
    }
    style->FillStyleType = type;
    return style;
}

void TSWFColorFill::Assign(const TSWFFillStyle& source) {
    TSWFFillStyle::Assign(source);
    Color.Assign(dynamic_cast<const TSWFColorFill&>(source).Color);
}

// The owner sets HasAlpha beforehand, as it selects the form of the color in the stream. The color
// then takes over the flag, so that it agrees with what was read.
void TSWFColorFill::ReadFromStream(TBitsEngine& engine) {
    ReadColor(engine, Color, HasAlpha);
    Color.SetHasAlpha(HasAlpha);
}

void TSWFColorFill::WriteToStream(TBitsEngine& engine) {
    engine.WriteByte(FillStyleType);
    WriteColor(engine, Color, HasAlpha);
}

void TSWFImageFill::Assign(const TSWFFillStyle& source) {
    TSWFFillStyle::Assign(source);
    const auto& other = dynamic_cast<const TSWFImageFill&>(source);
    BitmapMatrix.Assign(other.BitmapMatrix);
    BitmapID = other.BitmapID;
}

void TSWFImageFill::ReadFromStream(TBitsEngine& engine) {
    BitmapID = engine.ReadWord();
    BitmapMatrix.FromRec(engine.ReadMatrix());
}

void TSWFImageFill::WriteToStream(TBitsEngine& engine) {
    engine.WriteByte(FillStyleType);
    engine.WriteWord(BitmapID);
    engine.WriteMatrix(BitmapMatrix.ToRec());
}

// Two colors exist from the start; GetGradientColor makes the others when they are first asked
// for.
TSWFGradientFill::TSWFGradientFill() : TSWFFillStyle(fillLinearGradient) {
    GetGradientColor(1);
    GetGradientColor(2);
}

TSWFRGBA& TSWFGradientFill::GetGradientColor(int index) {
    // Entries count from 1. An index of 0 becomes a huge size_t after the subtraction, so at()
    // throws std::out_of_range for it just as for one past the end.
    auto& slot = colors_.at(static_cast<size_t>(index - 1));
    if (!slot) slot = std::make_unique<TSWFRGBA>(false);
    return *slot;
}

TSWFGradientFill::GradientRec TSWFGradientFill::GetGradientRec(int index) {
    // Asking for an entry creates its color if it had none, which is why this method cannot be
    // const.
    return {GetGradientColor(index).ToRGBA(), Ratio.at(static_cast<size_t>(index - 1))};
}

void TSWFGradientFill::Assign(const TSWFFillStyle& source) {
    TSWFFillStyle::Assign(source);
    const auto& other = dynamic_cast<const TSWFGradientFill&>(source);
    GradientCount = other.GradientCount;
    SpreadMode = other.SpreadMode;
    InterpolationMode = other.InterpolationMode;
    FocalPoint = other.FocalPoint;
    GradientMatrix.Assign(other.GradientMatrix);
    // Entries in use are copied, and the second bound keeps a GradientCount set too high from
    // running past the arrays. Indexing is from 0 in the arrays and from 1 in GetGradientColor.
    for (int i = 1; i <= GradientCount && i <= kMaxEntries; ++i) {
        Ratio[i - 1] = other.Ratio[i - 1];
        if (other.colors_[i - 1]) GetGradientColor(i).Assign(*other.colors_[i - 1]);
    }
}

void TSWFGradientFill::ReadFromStream(TBitsEngine& engine) {
    GradientMatrix.FromRec(engine.ReadMatrix());
    // The spread and interpolation modes share the byte with the count.
    const uint8_t packed = engine.ReadByte();
    // A byte of 0x53 gives spread 1, interpolation 1 and 3 entries. Four bits hold at most 15, the
    // most a gradient can store, so the loop below stays inside the arrays.
    SpreadMode = packed >> 6;
    InterpolationMode = (packed >> 4) & 3;
    GradientCount = packed & 0x0F;
    for (int i = 1; i <= GradientCount; ++i) {
        Ratio[i - 1] = engine.ReadByte();
        TSWFRGBA& color = GetGradientColor(i);
        color.SetHasAlpha(HasAlpha);
        ReadColor(engine, color, HasAlpha);
    }
    // The word is stored unsigned and taken as signed: 0xFF00 becomes -256. It follows the entries
    // for this type alone, so FillStyleType must be right before reading, as CreateFillStyle
    // leaves it.
    if (FillStyleType == fillFocalRadialGradient) FocalPoint = static_cast<int16_t>(engine.ReadWord());
}

void TSWFGradientFill::WriteToStream(TBitsEngine& engine) {
    // The three values share one byte. An interpolation of 4 would shift to 0x40 and read back as
    // a spread of 1, so values too large are refused before anything is written.
    if (GradientCount > kMaxEntries || SpreadMode > 3 || InterpolationMode > 3) {
        throw ValueError("a gradient of " + std::to_string(GradientCount) + " entries, spread " +
                         std::to_string(SpreadMode) + " and interpolation " + std::to_string(InterpolationMode) +
                         ": at most 15 entries, and modes of 0 to 3");
    }
    engine.WriteByte(FillStyleType);
    engine.WriteMatrix(GradientMatrix.ToRec());
    engine.WriteByte(static_cast<uint8_t>(SpreadMode << 6 | InterpolationMode << 4 | GradientCount));
    for (int i = 1; i <= GradientCount; ++i) {
        engine.WriteByte(Ratio[i - 1]);
        // An entry whose color was never set gets one here and goes out with its initial value, so
        // the number of entries written matches the count.
        WriteColor(engine, GetGradientColor(i), HasAlpha);
    }
    if (FillStyleType == fillFocalRadialGradient) engine.WriteWord(static_cast<uint16_t>(FocalPoint));
}

// --- shape records -----------------------------------------------------------

int MoveWidth(int32_t dx, int32_t dy) {
    // The larger magnitude settles the usual moves at once. It counts one bit too many for a
    // negative power of two, so a result above 31 is worked out again below before the move is
    // refused.
    const int usual = SignedBitCount(MaxAbs(dx, dy));
    if (usual <= 31) return usual;
    int exact = 0;
    for (int32_t d : {dx, dy}) {
        // A negative number needs the bits of its complement and a sign. For -1073741824 the
        // complement is 1073741823, 30 bits, so 31 are enough, though the magnitude alone asks for
        // 32.
        const uint32_t bits = d < 0 ? ~static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
        exact = std::max(exact, UnsignedBitCount(bits) + 1);
    }
    // The record states the width in five bits, hence 31 at most.
    if (exact > 31) {
        throw ValueError("a move to (" + std::to_string(dx) + ", " + std::to_string(dy) +
                                    ") needs more than the 31 bits a style change record states");
    }
    return exact;
}

void TSWFEndShapeRecord::Assign(const TSWFShapeRecord& source) {
    Padding = dynamic_cast<const TSWFEndShapeRecord&>(source).Padding;
}

// The type bit and five clear flags. Padding is not written here, because how much of it there is
// depends on where the record ends; WriteShapeRecords adds it.
void TSWFEndShapeRecord::WriteToStream(TBitsEngine& engine) { engine.WriteBits(0, 6); }

// Also called by TSWFStyleChangeRecord::Assign, which derives from this record and keeps its move
// in the same deltas.
void TSWFStraightEdgeRecord::Assign(const TSWFShapeRecord& source) {
    const auto& other = dynamic_cast<const TSWFStraightEdgeRecord&>(source);
    DeltaX = other.DeltaX;
    DeltaY = other.DeltaY;
    NumBits = other.NumBits;
    LineForm = other.LineForm;
}

// Finds the least width that holds all the deltas of one edge, which share a single width. The
// largest magnitude gives a quick answer that suffices up to 17 bits; past that each delta is
// measured exactly, and a width still too large throws.
int EdgeWidth(std::initializer_list<int32_t> deltas) {
    int32_t magnitude = 0;
    for (int32_t d : deltas) magnitude = MaxAbs(magnitude, d);
    const int usual = SignedBitCount(magnitude);
    if (usual <= 17) return usual;
    int exact = 0;
    for (int32_t d : deltas) {
        // This rescues the lowest value that fits: the magnitude of -65536 asks for 18 bits, but
        // its complement 65535 takes 16 and the sign one more, which makes 17.
        const uint32_t bits = d < 0 ? ~static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
        exact = std::max(exact, UnsignedBitCount(bits) + 1);
    }
    if (exact > 17) {
        throw ValueError("an edge delta of " + std::to_string(magnitude) +
                                    " twips needs more than the 17 bits an edge record states");
    }
    return exact;
}

// Writes the edge with its stored width and form where they still suit the deltas, so that an edge
// read from a stream can go out with the same bits. Without them it follows the choices of
// shape_bits::StraightEdge.
void TSWFStraightEdgeRecord::WriteToStream(TBitsEngine& engine) {
    TEngineBits bits(engine);
    // A form that no longer fits the deltas (an edited record) gives way
    // to the writer's.
    const bool formFits = LineForm == lineFormGeneral || (LineForm == lineFormHorizontal && DeltaY == 0) ||
                          (LineForm == lineFormVertical && DeltaX == 0);
    // Nothing stored to honor, so the shared encoder does it all, and it writes nothing for an
    // edge of no length. ReadShapeRecords gives such an edge a NumBits, which keeps it from being
    // dropped here.
    if (NumBits == 0 && !formFits) return shape_bits::StraightEdge(bits, DeltaX, DeltaY);
    // The stored width while the deltas fit it, else the narrowest.
    const bool fits = NumBits >= 2 && FitsSignedBits(DeltaX, NumBits) && FitsSignedBits(DeltaY, NumBits);
    // The field holds the width less 2, so 2 is the least that can be stated, even for deltas of
    // 0, whose own width is 0.
    const int n = fits ? NumBits : std::max(shape_bits::EdgeBits(DeltaX, DeltaY), 2);
    // A stored width can be too large even though the deltas fit it. The field has four bits, and
    // 17 - 2 = 15 fills them.
    if (n > 17) throw ValueError("NumBits " + std::to_string(n) + ": an edge record states at most 17");
    uint8_t form = LineForm;
    if (!formFits) {
        // A horizontal edge of 10 whose DeltaY was edited to 5 becomes general here. With both
        // deltas 0 the vertical form is taken.
        form = (DeltaX != 0 && DeltaY != 0) ? uint8_t{lineFormGeneral}
               : DeltaX == 0                ? uint8_t{lineFormVertical}
                                            : uint8_t{lineFormHorizontal};
    }
    // Two set bits mark a straight edge. Deltas 10 and 0 in a stored general form, with no stored
    // width, give n = 5 and the bits 11, 0011, 1, 01010, 00000.
    engine.WriteBits(0b11, 2);
    engine.WriteBits(n - 2, 4);
    engine.WriteBit(form == lineFormGeneral);
    if (form == lineFormGeneral) {
        engine.WriteBits(DeltaX, n);
        engine.WriteBits(DeltaY, n);
    } else {
        // A second form bit follows for edges along an axis, then the one delta that is not 0; the
        // reader sets the other to 0 by leaving it alone.
        engine.WriteBit(form == lineFormVertical);
        engine.WriteBits(form == lineFormVertical ? DeltaY : DeltaX, n);
    }
}

void TSWFCurvedEdgeRecord::Assign(const TSWFShapeRecord& source) {
    const auto& other = dynamic_cast<const TSWFCurvedEdgeRecord&>(source);
    AnchorDeltaX = other.AnchorDeltaX;
    AnchorDeltaY = other.AnchorDeltaY;
    ControlDeltaX = other.ControlDeltaX;
    ControlDeltaY = other.ControlDeltaY;
    NumBits = other.NumBits;
}

void TSWFCurvedEdgeRecord::WriteToStream(TBitsEngine& engine) {
    // No stored width: the shared encoder picks the narrowest, and drops a curve whose four deltas
    // are all 0.
    if (NumBits == 0) {
        TEngineBits bits(engine);
        return shape_bits::CurvedEdge(bits, ControlDeltaX, ControlDeltaY, AnchorDeltaX, AnchorDeltaY);
    }
    // One width serves all four deltas, so a single one that has outgrown it makes the stored
    // width useless.
    bool fits = NumBits >= 2;
    for (const int32_t delta : {ControlDeltaX, ControlDeltaY, AnchorDeltaX, AnchorDeltaY}) {
        fits = fits && FitsSignedBits(delta, NumBits);
    }
    const int n =
        fits ? NumBits : std::max(shape_bits::EdgeBits(ControlDeltaX, ControlDeltaY, AnchorDeltaX, AnchorDeltaY), 2);
    if (n > 17) throw ValueError("NumBits " + std::to_string(n) + ": an edge record states at most 17");
    engine.WriteBits(0b10, 2);
    engine.WriteBits(n - 2, 4);
    // Control before anchor, the order in which ReadShapeRecords takes them.
    for (const int32_t delta : {ControlDeltaX, ControlDeltaY, AnchorDeltaX, AnchorDeltaY}) engine.WriteBits(delta, n);
}

// Asking for the array marks the record as having new styles, even if nothing is added to it, and
// the record then writes both arrays. To look without that effect, use FillStyles(), as
// StrayStyleIndex does.
std::vector<std::unique_ptr<TSWFFillStyle>>& TSWFStyleChangeRecord::GetFillStyles() {
    StateNewStyles = true;
    return fillStyles_;
}

std::vector<std::unique_ptr<TSWFLineStyle>>& TSWFStyleChangeRecord::GetLineStyles() {
    StateNewStyles = true;
    return lineStyles_;
}

// The flag is raised when the index changes. Setting the index the record already holds leaves the
// flag as it was, so a record that must state it regardless needs StateFillStyle0 set directly, as
// ReadShapeRecords does.
void TSWFStyleChangeRecord::SetFill0Id(uint16_t id) {
    if (id != Fill0Id) Fill0Id = id, StateFillStyle0 = true;
}

void TSWFStyleChangeRecord::SetFill1Id(uint16_t id) {
    if (id != Fill1Id) Fill1Id = id, StateFillStyle1 = true;
}

void TSWFStyleChangeRecord::SetLineId(uint16_t id) {
    if (id != LineId) LineId = id, StateLineStyle = true;
}

void TSWFStyleChangeRecord::Assign(const TSWFShapeRecord& source) {
    TSWFStraightEdgeRecord::Assign(source);
    const auto& other = dynamic_cast<const TSWFStyleChangeRecord&>(source);
    FillBits = other.FillBits;
    LineBits = other.LineBits;
    MoveBits = other.MoveBits;
    StoredFillBits = other.StoredFillBits;
    StoredLineBits = other.StoredLineBits;
    LineStyles2 = other.LineStyles2;
    SetFill0Id(other.Fill0Id);
    SetFill1Id(other.Fill1Id);
    SetLineId(other.LineId);
    // The setters above may have raised flags that the source has clear, so the flags are copied
    // after them. In the other order such a flag would stay set, and the copy would write an index
    // the source does not.
    StateFillStyle0 = other.StateFillStyle0;
    StateFillStyle1 = other.StateFillStyle1;
    StateLineStyle = other.StateLineStyle;
    StateMoveTo = other.StateMoveTo;
    StateNewStyles = other.StateNewStyles;
    HasAlpha = other.HasAlpha;
    if (other.StateNewStyles) CopyStyleArrays(other.fillStyles_, other.lineStyles_, fillStyles_, lineStyles_);
}

void TSWFStyleChangeRecord::WriteToStream(TBitsEngine& engine) {
    // A clear bit tells this record from an edge. The five flags follow in the order of the
    // reader's masks, from 0x10 for new styles to 0x01 for the move, so a record with a line style
    // and a move has the flags 01001.
    engine.WriteBit(false);
    engine.WriteBit(StateNewStyles);
    engine.WriteBit(StateLineStyle);
    engine.WriteBit(StateFillStyle1);
    engine.WriteBit(StateFillStyle0);
    // With no other flag set the move flag is forced, so that the record can
    // never read as an end record.
    const bool move = (StateNewStyles || StateFillStyle0 || StateFillStyle1 || StateLineStyle) ? StateMoveTo : true;
    engine.WriteBit(move);
    if (move) {
        TEngineBits bits(engine);
        // A stored width is used while both deltas fit it. A forced move of (0, 0) with no stored
        // width gets width 0 and costs five bits.
        const bool fits = MoveBits > 0 && FitsSignedBits(DeltaX, MoveBits) && FitsSignedBits(DeltaY, MoveBits);
        const int width = fits ? MoveBits : MoveWidth(DeltaX, DeltaY);
        // The deltas can fit a stored width that is itself too large for the five-bit field.
        if (width > 31) throw ValueError("MoveBits " + std::to_string(width) + ": a move states at most 31");
        shape_bits::Move(bits, width, DeltaX, DeltaY);
    }
    // Indices wider than their field would be cut (a width given narrower
    // than the styles need).
    if ((StateFillStyle0 && Fill0Id >> FillBits) || (StateFillStyle1 && Fill1Id >> FillBits) ||
        (StateLineStyle && LineId >> LineBits)) {
        // With 2-bit widths an index of 3 passes, as 3 >> 2 is 0, and 4 does not, as 4 >> 2 is 1.
        throw ValueError("a style index does not fit the " + std::to_string(FillBits) + "-bit fill and " +
                         std::to_string(LineBits) + "-bit line index widths");
    }
    // These use the widths in force before this record. FillBits and LineBits change further down,
    // when new styles are written, so the indices have to go first.
    if (StateFillStyle0) engine.WriteBits(Fill0Id, FillBits);
    if (StateFillStyle1) engine.WriteBits(Fill1Id, FillBits);
    if (StateLineStyle) engine.WriteBits(LineId, LineBits);
    if (StateNewStyles) {
        // Styles begin on a byte boundary; ReadShapeRecords makes the matching flush.
        engine.FlushBits(true);
        WriteStyleArrays(engine, fillStyles_, lineStyles_, HasAlpha, true, LineStyles2);
        // From here on the members hold the widths for the records after this one, and
        // WriteShapeRecords picks them up. Three fill styles need 2 bits, for the indices 0 to 3,
        // unless the record keeps a width of its own.
        FillBits = StoredFillBits.value_or(
            static_cast<uint8_t>(UnsignedBitCount(static_cast<uint32_t>(fillStyles_.size()))));
        LineBits = StoredLineBits.value_or(
            static_cast<uint8_t>(UnsignedBitCount(static_cast<uint32_t>(lineStyles_.size()))));
        // Each width goes into four bits, so a larger one would be cut.
        if (FillBits > 15 || LineBits > 15) throw ValueError("index widths above 15 bits");
        engine.WriteBits(FillBits, 4);
        engine.WriteBits(LineBits, 4);
    }
}

// --- lists -------------------------------------------------------------------

void ReadStyleArrays(TBitsEngine& engine, TSWFFillStyles& fills, TSWFLineStyles& lines, bool alpha, bool extended,
                     bool lineStyles2) {
    // Every style takes at least one byte, so the counts are bounded by the
    // bytes that remain.
    for (size_t i = 0, count = ReadStyleCount(engine, extended); i < count; ++i) {
        // The type byte comes off the stream here because the class to make depends on it.
        // HasAlpha follows before the read, as it sets the size of the colors.
        auto style = CreateFillStyle(engine.ReadByte());
        style->HasAlpha = alpha;
        style->ReadFromStream(engine);
        fills.push_back(std::move(style));
    }
    for (size_t i = 0, count = ReadStyleCount(engine, extended); i < count; ++i) {
        auto style = std::make_unique<TSWFLineStyle>();
        // Both settings decide how the line style is laid out, so they must be in place before it
        // reads itself.
        style->Color.SetHasAlpha(alpha);
        style->Style2 = lineStyles2;
        style->ReadFromStream(engine);
        lines.push_back(std::move(style));
    }
}

void WriteStyleArrays(TBitsEngine& engine, TSWFFillStyles& fills, TSWFLineStyles& lines, bool alpha, bool extended,
                      bool lineStyles2) {
    // Brings the styles into line with the tag being written: alpha and the line style form are
    // set on each style from the arguments, replacing what it held. That is why the arrays are not
    // const.
    WriteStyleCount(engine, fills.size(), extended, "fill");
    for (auto& style : fills) {
        style->HasAlpha = alpha;
        style->WriteToStream(engine);
    }
    WriteStyleCount(engine, lines.size(), extended, "line");
    for (auto& style : lines) {
        // The short form has no room for these settings, so writing it would lose them silently.
        if (!lineStyles2 && style->NeedsStyle2()) {
            throw ValueError("a line style with caps, joins, scaling flags or a fill needs DefineShape4");
        }
        style->Color.SetHasAlpha(alpha);
        style->Style2 = lineStyles2;
        style->WriteToStream(engine);
    }
}

// Appends copies to whatever the destination arrays already hold, so a caller who wants the same
// styles and no more must pass empty ones. Indices in records count positions in these arrays, and
// leftovers in front would shift them.
void CopyStyleArrays(const TSWFFillStyles& fills, const TSWFLineStyles& lines, TSWFFillStyles& fillCopies,
                     TSWFLineStyles& lineCopies) {
    for (const auto& style : fills) {
        auto copy = CreateFillStyle(style->FillStyleType);
        copy->Assign(*style);
        fillCopies.push_back(std::move(copy));
    }
    for (const auto& style : lines) {
        auto copy = std::make_unique<TSWFLineStyle>();
        copy->Assign(*style);
        lineCopies.push_back(std::move(copy));
    }
}

// Reads records up to and including the end record, then moves to the next byte. The first index
// widths are passed in, not read here, although WriteShapeRecords writes them itself. Both are
// then kept as running state: a record with new styles replaces them for those after it.
void ReadShapeRecords(TBitsEngine& engine, TSWFShapeRecords& records, int fillBits, int lineBits,
                      std::optional<bool> alpha, bool lineStyles2) {
    // With no alpha given, colors of new styles are read with it.
    const bool colorsHaveAlpha = alpha.value_or(true);
    for (;;) {
        // The first bit parts edges from the rest, and the second parts straight edges from
        // curves.
        if (engine.ReadBits(1) == 1) {
            if (engine.ReadBits(1) == 1) {
                auto edge = std::make_unique<TSWFStraightEdgeRecord>();
                const int n = static_cast<int>(engine.ReadBits(4)) + 2;
                uint8_t form = lineFormGeneral;
                // A set bit means both deltas are there. Otherwise one more bit says which is, and
                // the missing one stays 0.
                if (engine.ReadBits(1) == 1) {
                    edge->DeltaX = engine.ReadSignedBits(n);
                    edge->DeltaY = engine.ReadSignedBits(n);
                } else if (engine.ReadBits(1) == 1) {
                    edge->DeltaY = engine.ReadSignedBits(n);
                    form = lineFormVertical;
                } else {
                    edge->DeltaX = engine.ReadSignedBits(n);
                    form = lineFormHorizontal;
                }
                // What a writer would store otherwise is kept.
                const int32_t dx = edge->DeltaX, dy = edge->DeltaY;
                // The form the writer would choose for these deltas. An edge of no length has
                // none, because the writer would leave it out.
                const uint8_t writers = dx != 0 && dy != 0 ? lineFormGeneral
                                        : dx == 0 && dy != 0 ? lineFormVertical
                                        : dy == 0 && dx != 0 ? lineFormHorizontal
                                                             : lineFormWriters;
                // A horizontal line of 10 stored in the general form keeps that form; stored as
                // horizontal it keeps nothing, as the writer would choose the same.
                if (form != writers) edge->LineForm = form;
                // A delta of 10 needs 5 bits, so a width of 8 is remembered and one of 5 is not.
                // An edge of no length has its width kept in either case, so that it is written
                // again.
                if (n != std::max(shape_bits::EdgeBits(dx, dy), 2) || writers == lineFormWriters) {
                    edge->NumBits = static_cast<uint8_t>(n);
                }
                records.push_back(std::move(edge));
            } else {
                auto curve = std::make_unique<TSWFCurvedEdgeRecord>();
                const int n = static_cast<int>(engine.ReadBits(4)) + 2;
                curve->ControlDeltaX = engine.ReadSignedBits(n);
                curve->ControlDeltaY = engine.ReadSignedBits(n);
                curve->AnchorDeltaX = engine.ReadSignedBits(n);
                curve->AnchorDeltaY = engine.ReadSignedBits(n);
                const bool none = curve->ControlDeltaX == 0 && curve->ControlDeltaY == 0 && curve->AnchorDeltaX == 0 &&
                                  curve->AnchorDeltaY == 0;
                // A width is kept when it is not the narrowest, and for a curve of no length in
                // any case: with NumBits 0 the writer would drop it.
                if (none || n != std::max(shape_bits::EdgeBits(curve->ControlDeltaX, curve->ControlDeltaY,
                                                                curve->AnchorDeltaX, curve->AnchorDeltaY),
                                          2)) {
                    curve->NumBits = static_cast<uint8_t>(n);
                }
                records.push_back(std::move(curve));
            }
            continue;
        }
        // No flag set is what marks the end record, which is why the writer forces the move flag
        // on a style change that has no other.
        const uint32_t flags = engine.ReadBits(5);
        if (flags == 0) {
            auto end = std::make_unique<TSWFEndShapeRecord>();
            // The bits left in the current byte are kept, so that WriteShapeRecords can put them
            // back if they are not 0.
            end->Padding = static_cast<uint8_t>(engine.ReadBits(engine.BitCount));
            records.push_back(std::move(end));
            break;
        }
        auto change = std::make_unique<TSWFStyleChangeRecord>();
        change->StateNewStyles = flags & 0x10;
        change->StateLineStyle = flags & 0x08;
        change->StateFillStyle1 = flags & 0x04;
        change->StateFillStyle0 = flags & 0x02;
        change->StateMoveTo = flags & 0x01;
        if (change->StateMoveTo) {
            const int m = static_cast<int>(engine.ReadBits(5));
            change->DeltaX = engine.ReadSignedBits(m);
            change->DeltaY = engine.ReadSignedBits(m);
            // Kept when wider than the move needs; a move of (0, 0) stated in 4 bits gets MoveBits
            // 4, for instance.
            if (m != shape_bits::MoveBits(change->DeltaX, change->DeltaY)) change->MoveBits = static_cast<uint8_t>(m);
        }
        // The flags were set from the stream above, so an index of 0, which the setter takes for
        // no change, is still marked as stated. The old widths apply here, even if this record
        // brings new styles.
        if (change->StateFillStyle0) change->SetFill0Id(static_cast<uint16_t>(engine.ReadBits(fillBits)));
        if (change->StateFillStyle1) change->SetFill1Id(static_cast<uint16_t>(engine.ReadBits(fillBits)));
        if (change->StateLineStyle) change->SetLineId(static_cast<uint16_t>(engine.ReadBits(lineBits)));
        change->FillBits = static_cast<uint8_t>(fillBits);
        change->LineBits = static_cast<uint8_t>(lineBits);
        if (change->StateNewStyles) {
            // Undoes the packing before the style arrays, which the writer starts on a fresh byte.
            engine.FlushBits(false);
            change->HasAlpha = colorsHaveAlpha;
            change->LineStyles2 = lineStyles2;
            ReadStyleArrays(engine, change->GetFillStyles(), change->GetLineStyles(), colorsHaveAlpha, true,
                            lineStyles2);
            // One byte holds both widths: 0x21 means 2 bits for fills and 1 for lines. They
            // replace the running widths and so apply from the next record on.
            const uint8_t widths = engine.ReadByte();
            fillBits = widths >> 4;
            lineBits = widths & 0x0F;
            change->FillBits = static_cast<uint8_t>(fillBits);
            change->LineBits = static_cast<uint8_t>(lineBits);
            // A width is remembered if it is not what the writer would derive from the number of
            // styles. Three fills need 2 bits, so a stated 4 is kept and a 2 is not.
            if (fillBits != UnsignedBitCount(static_cast<uint32_t>(change->FillStyles().size()))) {
                change->StoredFillBits = static_cast<uint8_t>(fillBits);
            }
            if (lineBits != UnsignedBitCount(static_cast<uint32_t>(change->LineStyles().size()))) {
                change->StoredLineBits = static_cast<uint8_t>(lineBits);
            }
        }
        records.push_back(std::move(change));
    }
    engine.FlushBits(false);
}

// The first style index that selects no style of the arrays in force where
// it stands (new styles replace the arrays for the records after them), as
// a message; empty when every index selects a style or none (0).
std::string StrayStyleIndex(const TSWFShapeRecords& records, size_t fills, size_t lines) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i]->ShapeRecordKind != shapeStyleChange) continue;
        const auto& change = static_cast<const TSWFStyleChangeRecord&>(*records[i]);
        const auto stray = [&](bool set, uint16_t id, size_t count, const char* what) {
            // Indices count from 1 and 0 selects no style, so with 3 styles an index of 3 is the
            // last good one and 4 is reported.
            return set && id > count ? "shape record " + std::to_string(i) + " selects " + what + " style " +
                                           std::to_string(id) + " of " + std::to_string(count)
                                     : std::string();
        };
        for (const auto& message : {stray(change.StateFillStyle0, change.Fill0Id, fills, "fill"),
                                    stray(change.StateFillStyle1, change.Fill1Id, fills, "fill"),
                                    stray(change.StateLineStyle, change.LineId, lines, "line")}) {
            if (!message.empty()) return message;
        }
        // After the check, because the record's own indices still refer to the arrays before it.
        if (change.StateNewStyles) fills = change.FillStyles().size(), lines = change.LineStyles().size();
    }
    return {};
}

// Writes the two starting widths, the records and an end record, then fills up the last byte.
// Width, alpha and line style settings are pushed into the style changes first, so what those
// records held from an earlier reading or tag does not count. Writing stops at the first end
// record.
void WriteShapeRecords(TBitsEngine& engine, TSWFShapeRecords& records, uint8_t fillBits, uint8_t lineBits, bool alpha,
                       bool lineStyles2, const char* name) {
    engine.WriteBits(fillBits, 4);
    engine.WriteBits(lineBits, 4);
    bool ended = false;
    for (size_t i = 0; i < records.size() && !ended; ++i) {
        TSWFShapeRecord& record = *records[i];
        try {
            if (record.ShapeRecordKind == shapeStyleChange) {
                auto& change = static_cast<TSWFStyleChangeRecord&>(record);
                // These widths apply to the record's own indices. If it has new styles,
                // WriteToStream replaces them, so they must be set again before each write.
                change.FillBits = fillBits;
                change.LineBits = lineBits;
                change.HasAlpha = alpha;
                change.LineStyles2 = lineStyles2;
                change.WriteToStream(engine);
                // New styles widen the indices of the records after this one.
                if (change.StateNewStyles) fillBits = change.FillBits, lineBits = change.LineBits;
                continue;
            }
            record.WriteToStream(engine);
        } catch (const Error&) {
            // Adds the list's name, the position and the kind, so that an error from deep inside a
            // record says where it arose.
            RethrowWithin(std::string(name) + "[" + std::to_string(i) + "] (" +
                          ShapeRecordKindName(record.ShapeRecordKind) + ")");
        }
        ended = record.ShapeRecordKind == shapeEnd;
    }
    // A list without an end record still gets one, as the reader stops at nothing else.
    if (!ended) TSWFEndShapeRecord().WriteToStream(engine);
    // The end record's padding as stored, where it has some.
    const auto* end = !records.empty() && ended && records.back()->ShapeRecordKind == shapeEnd
                          ? static_cast<const TSWFEndShapeRecord*>(records.back().get())
                          : nullptr;
    if (end && end->Padding != 0 && engine.BitCount > 0) {
        // BitCount is the part of the last byte already used. With 3 bits used, 5 are left, and
        // the mask 31 cuts the padding to them, since the record may now end elsewhere than when
        // it was read.
        const int room = 8 - engine.BitCount;
        engine.WriteBits(end->Padding & ((1 << room) - 1), room);
    }
    engine.FlushBits(true);
}

void CopyShapeRecords(const TSWFShapeRecords& source, TSWFShapeRecords& destination) {
    if (source.empty()) {
        destination.clear();
        return;
    }
    for (const auto& record : source) {
        std::unique_ptr<TSWFShapeRecord> copy;
        // A record can be copied just into one of its own class, because Assign casts the source.
        // The kind is therefore looked at first, with curved edges as the remaining case.
        switch (record->ShapeRecordKind) {
            case shapeEnd:
                copy = std::make_unique<TSWFEndShapeRecord>();
                break;
            case shapeStyleChange:
                copy = std::make_unique<TSWFStyleChangeRecord>();
                break;
            case shapeStraightEdge:
                copy = std::make_unique<TSWFStraightEdgeRecord>();
                break;
            default:
                copy = std::make_unique<TSWFCurvedEdgeRecord>();
                break;
        }
        copy->Assign(*record);
        destination.push_back(std::move(copy));
    }
}

// --- fields ----------------------------------------------------------------------

void TSWFLineStyle::Fields(FieldVisitor& v) {
    Field(v, "Width", Width);
    // The second form shows its caps and join; building takes the form
    // from whether the document gives them.
    if (!v.Has("StartCapStyle", Style2)) {
        v.Object("Color", [this](FieldVisitor& c) { VisitRGBA(c, Color); });
        return;
    }
    Field(v, "StartCapStyle", StartCapStyle);
    Field(v, "JoinStyle", JoinStyle);
    // Visited before the color or fill, because its value, which a document may just have given,
    // decides which of the two comes next.
    Field(v, "HasFillFlag", HasFillFlag);
    Field(v, "NoHScaleFlag", NoHScaleFlag);
    Field(v, "NoVScaleFlag", NoVScaleFlag);
    Field(v, "PixelHintingFlag", PixelHintingFlag);
    Field(v, "NoClose", NoClose);
    Field(v, "EndCapStyle", EndCapStyle);
    if (JoinStyle == joinMiter) Field(v, "MiterLimitFactor", MiterLimitFactor);
    if (!HasFillFlag) {
        // The second form writes its color with alpha, so the color must be marked before it is
        // visited.
        if (v.Building()) Color.SetHasAlpha(true);
        v.Object("Color", [this](FieldVisitor& c) { VisitRGBA(c, Color); });
        return;
    }
    v.Object("FillType", [this](FieldVisitor& f) {
        uint8_t type = FillType ? FillType->FillStyleType : 0;
        Field(f, "FillStyleType", type);
        if (f.Building()) {
            try {
                // Building replaces the old fill with one of the given type before its fields are
                // visited, since those differ by class.
                FillType = CreateFillStyle(type);
            } catch (const FormatError& error) {
                // Turned into a field error, so that a bad type is reported against the document's
                // field.
                throw FieldError("FillStyleType", error.Reason());
            }
            FillType->HasAlpha = true;
        }
        FillType->Fields(f);
    });
}

void TSWFColorFill::Fields(FieldVisitor& v) {
    v.Object("Color", [this](FieldVisitor& c) { VisitRGBA(c, Color); });
}

void TSWFImageFill::Fields(FieldVisitor& v) {
    Field(v, "BitmapID", BitmapID);
    v.Object("BitmapMatrix", [this](FieldVisitor& m) { VisitMatrix(m, BitmapMatrix); });
}

void TSWFGradientFill::Fields(FieldVisitor& v) {
    v.Object("GradientMatrix", [this](FieldVisitor& m) { VisitMatrix(m, GradientMatrix); });
    // The modes show when set; a document without them gives 0.
    bool spread = SpreadMode != 0;
    if (v.Has("SpreadMode", spread)) {
        Field(v, "SpreadMode", SpreadMode);
    } else if (v.Building()) {
        SpreadMode = 0;
    }
    bool interpolation = InterpolationMode != 0;
    if (v.Has("InterpolationMode", interpolation)) {
        Field(v, "InterpolationMode", InterpolationMode);
    } else if (v.Building()) {
        InterpolationMode = 0;
    }
    // Relies on FillStyleType being set already, as CreateFillStyle does when a style is built.
    if (FillStyleType == fillFocalRadialGradient) Field(v, "FocalPoint", FocalPoint);
    v.List(
        "Gradient", GradientCount,
        [this](size_t count) {
            // Checked before the count is narrowed to a byte, where 256 would turn into 0. The
            // arrays have a fixed size, so the list sets a count instead of resizing them.
            if (count > kMaxEntries) throw FieldError("Gradient", "at most 15 entries");
            GradientCount = static_cast<uint8_t>(count);
        },
        [this](FieldVisitor& e, size_t i) {
            Field(e, "Ratio", Ratio[i]);
            // The list counts from 0 and GetGradientColor from 1.
            e.Object("Color", [&](FieldVisitor& c) { VisitRGBA(c, GetGradientColor(static_cast<int>(i + 1))); });
        });
}

void VisitFillStyles(FieldVisitor& v, const char* name, TSWFFillStyles& styles) {
    v.List(name, styles.size(), Resizer(styles), [&styles](FieldVisitor& e, size_t i) {
        std::unique_ptr<TSWFFillStyle>& style = styles[i];
        uint8_t type = style ? style->FillStyleType : 0;
        Field(e, "FillStyleType", type);
        if (e.Building()) {
            try {
                // The type is visited first, as the class has to exist before its own fields can
                // be. HasAlpha is left alone here; WriteStyleArrays sets it to suit the tag.
                style = CreateFillStyle(type);
            } catch (const FormatError& error) {
                throw FieldError("FillStyleType", error.Reason());
            }
        }
        style->Fields(e);
    });
}

void VisitLineStyles(FieldVisitor& v, const char* name, TSWFLineStyles& styles) {
    v.List(
        name, styles.size(),
        [&styles](size_t count) {
            styles.resize(count);
            // Line styles have a single class, so they can be made as soon as the count is known,
            // and the visit below can rely on there being one. Styles held before are replaced
            // too.
            for (auto& style : styles) style = std::make_unique<TSWFLineStyle>();
        },
        [&styles](FieldVisitor& e, size_t i) { styles[i]->Fields(e); });
}

const char* ShapeRecordKindName(uint8_t kind) {
    static const char* const names[] = {"End", "StyleChange", "StraightEdge", "CurvedEdge"};
    // The position in the array is the kind, so the names must stay in the order of the kind
    // constants.
    return kind < 4 ? names[kind] : "Unknown";
}

void TSWFShapeRecord::Fields(FieldVisitor& v) {
    // Shown but not read here: when building, VisitShapeRecords has already used the kind to
    // choose the class of this record.
    if (!v.Building()) {
        std::string kind = ShapeRecordKindName(ShapeRecordKind);
        Field(v, "Kind", kind);
    }
    switch (ShapeRecordKind) {
        case shapeStraightEdge: {
            auto& edge = static_cast<TSWFStraightEdgeRecord&>(*this);
            Field(v, "DeltaX", edge.DeltaX);
            Field(v, "DeltaY", edge.DeltaY);
            // A width of 0 stands for the writer's choice.
            NonZeroField(v, "NumBits", edge.NumBits);
            static const char* const forms[] = {"", "General", "Horizontal", "Vertical"};
            if (v.Present("LineForm", edge.LineForm != lineFormWriters)) {
                std::string form = forms[edge.LineForm & 3];
                Field(v, "LineForm", form);
                // The search starts past the empty name, so that an empty text is refused. The
                // position found becomes the stored form, which ties the order of the names to the
                // line form constants.
                const auto found = std::find(std::begin(forms) + 1, std::end(forms), form);
                if (found == std::end(forms)) throw FieldError("LineForm", "General, Horizontal or Vertical expected");
                edge.LineForm = static_cast<uint8_t>(found - std::begin(forms));
            } else if (v.Building()) {
                edge.LineForm = lineFormWriters;
            }
            break;
        }
        case shapeCurvedEdge: {
            auto& curve = static_cast<TSWFCurvedEdgeRecord&>(*this);
            Field(v, "ControlDeltaX", curve.ControlDeltaX);
            Field(v, "ControlDeltaY", curve.ControlDeltaY);
            Field(v, "AnchorDeltaX", curve.AnchorDeltaX);
            Field(v, "AnchorDeltaY", curve.AnchorDeltaY);
            NonZeroField(v, "NumBits", curve.NumBits);
            break;
        }
        case shapeStyleChange: {
            auto& change = static_cast<TSWFStyleChangeRecord&>(*this);
            Field(v, "StateMoveTo", change.StateMoveTo);
            // The flags are visited before what depends on them, so that in building the
            // document's own flag decides which fields are asked for.
            if (change.StateMoveTo) {
                Field(v, "DeltaX", change.DeltaX), Field(v, "DeltaY", change.DeltaY);
                NonZeroField(v, "MoveBits", change.MoveBits);
            }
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
                // Derived, because WriteToStream works the widths out again. A document that wants
                // others gives the stored widths below.
                v.Derived("LineBits", [c = &change] { return c->LineBits; });
                // Widths stored otherwise than the writer's.
                OptionalField(v, "StoredFillBits", change.StoredFillBits);
                OptionalField(v, "StoredLineBits", change.StoredLineBits);
            }
            break;
        }
        case shapeEnd:
            NonZeroField(v, "Padding", static_cast<TSWFEndShapeRecord&>(*this).Padding);
            break;
        default:
            break;
    }
}

void ShapeRecordCounts(FieldVisitor& v, const TSWFShapeRecords& records) {
    int64_t changes = 0, straight = 0, curved = 0;
    for (const auto& record : records) {
        // A comparison adds 1 or 0. End records have no count of their own, so Records can exceed
        // the sum of the other three.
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

void VisitShapeRecords(FieldVisitor& v, const char* name, TSWFShapeRecords& records) {
    // A summary gives totals by kind in place of the list, which may be long.
    if (v.Summary()) return v.Object(name, [&records](FieldVisitor& c) { ShapeRecordCounts(c, records); });
    v.List(name, records.size(), Resizer(records), [&records](FieldVisitor& e, size_t i) {
        std::unique_ptr<TSWFShapeRecord>& record = records[i];
        if (e.Building()) {
            std::string kind;
            // The kind is read ahead of the other fields, because it decides which class fills the
            // slot. An unknown kind throws, so a record exists by the time its fields are visited.
            Field(e, "Kind", kind);
            if (kind == "End") {
                record = std::make_unique<TSWFEndShapeRecord>();
            } else if (kind == "StyleChange") {
                record = std::make_unique<TSWFStyleChangeRecord>();
            } else if (kind == "StraightEdge") {
                record = std::make_unique<TSWFStraightEdgeRecord>();
            } else if (kind == "CurvedEdge") {
                record = std::make_unique<TSWFCurvedEdgeRecord>();
            } else {
                throw FieldError("Kind", "'" + kind + "' is none of End, StyleChange, StraightEdge, CurvedEdge");
            }
        }
        record->Fields(e);
    });
}

}  // namespace marblewick
