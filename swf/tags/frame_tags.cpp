/*
 * Reads, writes, copies and describes two small tags, a background colour and a frame label with
 * an optional anchor mark.
 */
#include <marblewick/swf/tags/frame_tags.h>

namespace marblewick {

void TSWFSetBackgroundColor::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    Color.Assign(dynamic_cast<const TSWFSetBackgroundColor&>(source).Color);
}

void TSWFSetBackgroundColor::ReadBody(TBitsEngine& engine) { Color.SetRGB(engine.ReadRGB()); }

void TSWFSetBackgroundColor::WriteBody(TBitsEngine& engine) { engine.WriteRGB(Color.ToRec()); }

void TSWFFrameLabel::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFFrameLabel&>(source);
    Name = other.Name;
    NamedAnchor = other.NamedAnchor;
}

void TSWFFrameLabel::ReadBody(TBitsEngine& engine) {
    const uint64_t start = engine.Stream.Position();
    Name = engine.ReadString();
    const uint64_t consumed = engine.Stream.Position() - start;
    NamedAnchor = false;
    // The anchor flag has no marker of its own: exactly one byte left after the string is taken as
    // the flag. The first comparison keeps the unsigned subtraction from wrapping when the string
    // ran past the body. WriteBody adds the byte only for an anchor, so a plain label ends with
    // its string.
    if (BodySize >= consumed && BodySize - consumed == 1) NamedAnchor = engine.ReadByte() != 0;
}

void TSWFFrameLabel::WriteBody(TBitsEngine& engine) {
    engine.WriteString(Name, "FrameLabel Name");
    if (NamedAnchor) engine.WriteByte(1);
}

void TSWFSetBackgroundColor::Fields(FieldVisitor& v) {
    v.Object("Color", [this](FieldVisitor& c) { VisitRGB(c, Color); });
}

void TSWFFrameLabel::Fields(FieldVisitor& v) {
    StoredText(v, "Name", Name);
    Field(v, "NamedAnchor", NamedAnchor);
}

}  // namespace marblewick
