/*
 * Checks the bit-level coding of shape records: edges, style changes and the end record. Single
 * records are compared with hand-worked bytes, then a shape with many kinds of record and style is
 * written, read, rewritten and copied. Records follow each other without alignment, and the widths
 * of the style indices carry over from one record to the next, so the order of the records and the
 * widths given to the reader matter. New styles in a style change set the widths for the records
 * after it, not for its own indices.
 */
#include <marblewick/swf/tags/shape_records.h>

#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

// The bytes of one record written from a byte boundary, then aligned.
std::string RecordBytes(TSWFShapeRecord& record) {
    // A record may end in the middle of a byte; the flush pads it with zero bits so that it can be
    // compared as hex.
    return ToHex(Written([&](TBitsEngine& e) {
        record.WriteToStream(e);
        e.FlushBits(true);
    }));
}

TEST(ShapeRecordBits, EdgesAndEnd) {
    // D8 64 is 11 (straight edge), 0110 (6, meaning 6 + 2 = 8 bits), 0 (not general), 0
    // (horizontal), then 100 in eight bits. In D2 52 80 the size is 4 + 2 = 6 bits, the general
    // bit is set and 10 and 20 follow, 19 bits in all. An edge of no length writes nothing.
    const struct {
        int32_t dx, dy;
        const char* bytes;
    } straight[] = {{0, 0, ""}, {100, 0, "D8 64"}, {0, -100, "D9 9C"}, {10, 20, "D2 52 80"}};
    for (const auto& c : straight) {
        TSWFStraightEdgeRecord edge(c.dx, c.dy);
        EXPECT_EQ(RecordBytes(edge), ToHex(Hex(c.bytes))) << c.dx << "," << c.dy;
    }
    // A curve whose four deltas are zero writes nothing either, like the straight edge of no
    // length.
    TSWFCurvedEdgeRecord flat;
    EXPECT_EQ(RecordBytes(flat), "");
    TSWFEndShapeRecord end;
    EXPECT_EQ(RecordBytes(end), "00");
    // Six zero bits exactly: a following 1 bit lands in bit 1.
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) {
                  end.WriteToStream(e);
                  e.WriteBit(true);
                  e.FlushBits(true);
              })),
              "02");
}

TEST(ShapeRecordBits, StyleChangeWithoutFlagsIsAMoveToOrigin) {
    TSWFStyleChangeRecord change;
    // Without any flag the record would be six zero bits, which is the end record, and a reader
    // would stop there. The writer raises the move flag instead: 000001, then a move size of 0 in
    // five bits, padded to 04 00.
    EXPECT_EQ(RecordBytes(change), "04 00");
}

TEST(ShapeRecordBits, IdSettersRaiseFlagsOnlyOnChange) {
    TSWFStyleChangeRecord change;
    change.SetFill1Id(1);
    EXPECT_TRUE(change.StateFillStyle1);
    EXPECT_EQ(change.Fill1Id, 1);
    // The id is already 0, so setting it again changes nothing and leaves the flag down.
    change.SetFill0Id(0);
    EXPECT_FALSE(change.StateFillStyle0);
    // The record writes its fill indices in FillBits bits, so the width has to be set to match the
    // styles in force; one bit holds the index 1.
    change.FillBits = 1;
    // Flags 0 0 0 1 0, move flag follows StateMoveTo (clear), fill1 = 1.
    EXPECT_EQ(RecordBytes(change), "12");
}

TEST(ShapeRecordBits, FillStyleCounts) {
    // FF in the count byte announces a 16-bit count. So 254 is the highest count that fits in one
    // byte, 255 already needs FF FF 00, and 300 = 0x012C is written FF 2C 01.
    for (const auto& [count, prefix] : std::vector<std::pair<size_t, std::string>>{
             {254, "FE"}, {255, "FF FF 00"}, {300, "FF 2C 01"}}) {
        TSWFStyleChangeRecord change;
        change.StateMoveTo = true;
        change.StateFillStyle0 = true;  // keep the move flag as set
        for (size_t i = 0; i < count; ++i) change.GetFillStyles().push_back(std::make_unique<TSWFColorFill>());
        const auto bytes = Written([&](TBitsEngine& e) { change.WriteToStream(e); });
        // Flags 0 1 0 0 1 1, move size 0, fill0 in 0 bits: two bytes, then the count.
        const auto expected = Hex(prefix);
        EXPECT_EQ(ToHex({bytes.begin() + 2, bytes.begin() + 2 + static_cast<long>(expected.size())}),
                  ToHex(expected))
            << count;
        // Writing leaves FillBits at the width for the new styles: 8 bits for 254 and 255, 9 for
        // 300. The record's own fill index was still written in the old width of 0 bits.
        EXPECT_EQ(change.FillBits, UnsignedBitCount(static_cast<uint32_t>(count)));
    }
}

TEST(ShapeRecordBits, NewStylesSetIndexWidths) {
    TSWFStyleChangeRecord change;
    for (int i = 0; i < 3; ++i) change.GetFillStyles().push_back(std::make_unique<TSWFColorFill>());
    change.GetLineStyles().push_back(std::make_unique<TSWFLineStyle>());
    // The widths are set as a side effect of writing. Three fills need indices up to 3, hence two
    // bits; one line style needs one bit.
    Written([&](TBitsEngine& e) { change.WriteToStream(e); });
    EXPECT_EQ(change.FillBits, 2);
    EXPECT_EQ(change.LineBits, 1);
}

// A shape with every record and style kind, written and read back.
TSWFShapeRecords RichShape(bool alpha) {
    TSWFShapeRecords shape;
    auto first = std::make_unique<TSWFStyleChangeRecord>();
    // The colours below use alpha 255 when alpha is off, since an RGB colour has no place for any
    // other value and the round trip could not return it.
    first->HasAlpha = alpha;
    first->StateMoveTo = true;
    first->DeltaX = -300;
    first->DeltaY = 450;
    auto solid = std::make_unique<TSWFColorFill>();
    solid->Color.SetRGBA(MakeRGBA(10, 20, 30, alpha ? 40 : 255));
    first->GetFillStyles().push_back(std::move(solid));
    auto gradient = std::make_unique<TSWFGradientFill>();
    gradient->FillStyleType = fillRadialGradient;
    gradient->GradientCount = 3;
    gradient->GradientMatrix.FromRec(MakeMatrixRec(true, false, 65536, 32768, 0, 0, 100, -100));
    // SetRatio and GetGradientColor count from 1, while the Ratio array counts from 0: the third
    // ratio, 3 * 80 = 240, is found in Ratio[2].
    for (int i = 1; i <= 3; ++i) {
        gradient->SetRatio(i, static_cast<uint8_t>(i * 80));
        gradient->GetGradientColor(i).SetRGBA(MakeRGBA(static_cast<uint8_t>(i), 2, 3, alpha ? 9 : 255));
    }
    first->GetFillStyles().push_back(std::move(gradient));
    auto image = std::make_unique<TSWFImageFill>();
    image->FillStyleType = fillNonSmoothedRepeatingBitmap;
    image->BitmapID = 7;
    image->BitmapMatrix.FromRec(MakeMatrixRec(false, true, 0, 0, 5, -5, 0, 0));
    first->GetFillStyles().push_back(std::move(image));
    auto line = std::make_unique<TSWFLineStyle>();
    line->Width = 40;
    line->Color.SetRGBA(MakeRGBA(200, 100, 50, alpha ? 128 : 255));
    first->GetLineStyles().push_back(std::move(line));
    shape.push_back(std::move(first));
    shape.push_back(std::make_unique<TSWFStraightEdgeRecord>(100, 0));
    // -65535 needs 17 signed bits. The size field holds the width less 2 in four bits, so 15 is
    // its highest value and this is the widest delta that an edge can state.
    shape.push_back(std::make_unique<TSWFStraightEdgeRecord>(0, -65535));
    shape.push_back(std::make_unique<TSWFStraightEdgeRecord>(-5, 9));
    auto curve = std::make_unique<TSWFCurvedEdgeRecord>();
    curve->ControlDeltaX = 10, curve->ControlDeltaY = -20, curve->AnchorDeltaX = 30, curve->AnchorDeltaY = 40;
    shape.push_back(std::move(curve));
    auto second = std::make_unique<TSWFStyleChangeRecord>();
    second->FillBits = 2;  // the widths the new styles above bring in
    second->LineBits = 1;
    second->SetFill0Id(3);
    second->SetFill1Id(2);
    second->SetLineId(1);
    shape.push_back(std::move(second));
    // The reader stops at this record and keeps it, so it counts in the size comparison.
    shape.push_back(std::make_unique<TSWFEndShapeRecord>());
    return shape;
}

std::vector<uint8_t> WriteShape(TSWFShapeRecords& shape) {
    return Written([&](TBitsEngine& e) {
        // The records share one engine and are flushed once at the end; padding between them would
        // shift the bits of the next record.
        for (auto& record : shape) record->WriteToStream(e);
        e.FlushBits(true);
    });
}

TEST(ShapeRecordsRead, RoundTripOfEveryKind) {
    for (const bool alpha : {false, true}) {
        TSWFShapeRecords shape = RichShape(alpha);
        const auto bytes = WriteShape(shape);
        MemoryStream stream(bytes);
        TBitsEngine engine(stream);
        TSWFShapeRecords read;
        // Starting widths of 0 are right because the first record brings its own styles and no
        // indices. Alpha must match the writer, as the bytes don't say whether colours are RGB or
        // RGBA.
        ReadShapeRecords(engine, read, 0, 0, alpha);
        EXPECT_EQ(stream.Remaining(), 0u);
        ASSERT_EQ(read.size(), shape.size());
        // The second style change was read with the widths of the new styles.
        const auto& second = static_cast<TSWFStyleChangeRecord&>(*read[5]);
        EXPECT_EQ(second.Fill0Id, 3);
        EXPECT_EQ(second.Fill1Id, 2);
        EXPECT_EQ(second.LineId, 1);
        const auto& first = static_cast<TSWFStyleChangeRecord&>(*read[0]);
        ASSERT_EQ(first.FillStyles().size(), 3u);
        EXPECT_EQ(static_cast<TSWFColorFill&>(*first.FillStyles()[0]).Color.A, alpha ? 40 : 255);
        const auto& gradient = static_cast<TSWFGradientFill&>(*first.FillStyles()[1]);
        EXPECT_EQ(gradient.FillStyleType, fillRadialGradient);
        EXPECT_EQ(gradient.GradientCount, 3);
        EXPECT_EQ(gradient.Ratio[2], 240);
        EXPECT_EQ(static_cast<TSWFImageFill&>(*first.FillStyles()[2]).BitmapID, 7);
        EXPECT_EQ(first.LineStyles()[0]->Width, 40);
        // Writing what was read gives the same bytes; so does a copy.
        static_cast<TSWFStyleChangeRecord&>(*read[0]).HasAlpha = alpha;
        EXPECT_EQ(ToHex(WriteShape(read)), ToHex(bytes));
        TSWFShapeRecords copy;
        CopyShapeRecords(read, copy);
        EXPECT_EQ(ToHex(WriteShape(copy)), ToHex(bytes));
    }
}

TEST(ShapeRecordsRead, CopyOfEmptyClears) {
    TSWFShapeRecords destination = RichShape(false);
    // The destination starts filled, which shows that copying replaces its records and does not
    // append to them.
    CopyShapeRecords({}, destination);
    EXPECT_TRUE(destination.empty());
}

TEST(ShapeRecordsRead, MalformedStylesAreRejected) {
    // 44 00: a style change with new styles and a move to (0, 0); then the
    // fill style count and the styles.
    const char* cases[] = {
        "44 00 01 07",        // unknown fill type 7
        "44 00 01 10 00 09",  // gradient of nine entries
        "44 00 01 00 FF",     // solid colour cut short
        "44 00 FF 10",        // style count cut short
        "D8",                 // edge cut short
    };
    for (const char* bytes : cases) {
        MemoryStream stream(Hex(bytes));
        TBitsEngine engine(stream);
        TSWFShapeRecords read;
        // The lone D8 announces a horizontal edge with an 8-bit delta and has no bits left for it.
        // In the fourth case FF calls for a two-byte count, but one byte follows.
        EXPECT_THROW(ReadShapeRecords(engine, read, 1, 1, false), FormatError) << bytes;
    }
}

TEST(ShapeStyles, AssignCopiesDeeply) {
    TSWFShapeRecords shape = RichShape(true);
    TSWFStyleChangeRecord copy;
    copy.Assign(*shape[0]);
    const auto& source = static_cast<TSWFStyleChangeRecord&>(*shape[0]);
    ASSERT_EQ(copy.FillStyles().size(), source.FillStyles().size());
    // The styles are held by unique_ptr, so the copy needs objects of its own; equal pointers
    // would mean two owners.
    EXPECT_NE(copy.FillStyles()[0].get(), source.FillStyles()[0].get());
    EXPECT_EQ(copy.StateMoveTo, true);
    EXPECT_EQ(copy.DeltaY, 450);
}

}  // namespace
}  // namespace marblewick
