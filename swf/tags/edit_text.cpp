/*
 * Copies, reads, writes and exposes the DefineEditText tag of SWF, whose body is largely optional
 * fields. Sixteen flags stand near its start, and the Has flags among them decide which fields
 * follow, so ReadBody, WriteBody and Fields test the same flags before they touch such a field. A
 * change to the layout has to go into ReadBody and WriteBody in the same order. Fields works in
 * both directions: it shows the object, or fills it when the visitor is building.
 */
#include <marblewick/swf/tags/edit_text.h>

#include "platform/code_page.h"

namespace marblewick {

// Asking for the colour creates it if needed and also turns HasTextColor on, so a mere look would
// add the field to the next written body. The methods here test HasTextColor before they call
// this.
TSWFRGBA& TSWFDefineEditText::GetTextColor() {
    if (!textColor_) textColor_ = std::make_unique<TSWFRGBA>(false);
    HasTextColor = true;
    return *textColor_;
}

void TSWFDefineEditText::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineEditText&>(source);
    CharacterID = other.CharacterID;
    Bounds.Assign(other.Bounds);
    HasText = other.HasText, WordWrap = other.WordWrap, Multiline = other.Multiline, Password = other.Password;
    ReadOnly = other.ReadOnly, HasTextColor = other.HasTextColor, HasMaxLength = other.HasMaxLength;
    HasFont = other.HasFont, AutoSize = other.AutoSize, HasLayout = other.HasLayout, NoSelect = other.NoSelect;
    Border = other.Border, HTML = other.HTML, UseOutlines = other.UseOutlines;
    HasFontClass = other.HasFontClass, FontClass = other.FontClass, WasStatic = other.WasStatic;
    // With both flags off in the source, FontID and FontHeight keep their old values here. Those
    // do not reach the body, because the copied flags are off too.
    if (other.HasFont || other.HasFontClass) FontID = other.FontID, FontHeight = other.FontHeight;
    // The pointer is tested as well as the flag, since HasTextColor can be set on an object whose
    // colour was never created. GetTextColor gives this object a colour of its own to copy into.
    if (other.HasTextColor && other.textColor_) GetTextColor().Assign(*other.textColor_);
    if (other.HasMaxLength) MaxLength = other.MaxLength;
    if (other.HasLayout) {
        Align = other.Align, LeftMargin = other.LeftMargin, RightMargin = other.RightMargin;
        Indent = other.Indent, Leading = other.Leading;
    }
    VariableName = other.VariableName;
    if (other.HasText) InitialText = other.InitialText, WideInitialText = other.WideInitialText;
}

void TSWFDefineEditText::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(CharacterID);
    engine.WriteRect(Bounds.ToRec());
    // The order is that of the masks in ReadBody, from the top bit of the first byte to the lowest
    // bit of the second. HasText and HasFont alone give 0x81 and 0x00.
    for (bool flag : {HasText, WordWrap, Multiline, Password, ReadOnly, HasTextColor, HasMaxLength, HasFont,
                      HasFontClass, AutoSize, HasLayout, NoSelect, Border, WasStatic, HTML, UseOutlines}) {
        engine.WriteBit(flag);
    }
    if (HasFont) engine.WriteWord(FontID);
    if (HasFontClass) engine.WriteString(FontClass, "DefineEditText FontClass");
    if (HasFont || HasFontClass) engine.WriteWord(FontHeight);
    if (HasTextColor) engine.WriteRGBA(GetTextColor().ToRGBA());
    if (HasMaxLength) engine.WriteWord(MaxLength);
    if (HasLayout) {
        engine.WriteByte(Align);
        engine.WriteWord(LeftMargin);
        engine.WriteWord(RightMargin);
        engine.WriteWord(Indent);
        // The cast keeps the bits of a negative value: a Leading of -40 goes out as 65496, and
        // ReadBody turns that back into -40.
        engine.WriteWord(static_cast<uint16_t>(Leading));
    }
    engine.WriteString(VariableName, "DefineEditText VariableName");
    if (HasText) {
        // Proper UTF-8: a surrogate pair is one four-byte sequence.
        engine.WriteString(WideInitialText.empty() ? InitialText : Utf16ToUtf8(WideInitialText),
                           "DefineEditText InitialText");
    }
}

void TSWFDefineEditText::ReadBody(TBitsEngine& engine) {
    CharacterID = engine.ReadWord();
    Bounds.FromRec(engine.ReadRectRec());
    const uint8_t first = engine.ReadByte();
    // A first byte of 0x8D sets HasText, ReadOnly, HasTextColor and HasFont. With a second byte of
    // 0, the body goes on with FontID, FontHeight, the colour, VariableName and InitialText.
    HasText = first & 0x80, WordWrap = first & 0x40, Multiline = first & 0x20, Password = first & 0x10;
    ReadOnly = first & 0x08, HasTextColor = first & 0x04, HasMaxLength = first & 0x02, HasFont = first & 0x01;
    const uint8_t second = engine.ReadByte();
    HasFontClass = second & 0x80, AutoSize = second & 0x40, HasLayout = second & 0x20, NoSelect = second & 0x10;
    Border = second & 0x08, WasStatic = second & 0x04, HTML = second & 0x02, UseOutlines = second & 0x01;
    if (HasFont) FontID = engine.ReadWord();
    if (HasFontClass) FontClass = engine.ReadString();
    if (HasFont || HasFontClass) FontHeight = engine.ReadWord();
    if (HasTextColor) GetTextColor().SetRGBA(engine.ReadRGBA());
    if (HasMaxLength) MaxLength = engine.ReadWord();
    if (HasLayout) {
        Align = engine.ReadByte();
        LeftMargin = engine.ReadWord();
        RightMargin = engine.ReadWord();
        Indent = engine.ReadWord();
        Leading = static_cast<int16_t>(engine.ReadWord());
    }
    VariableName = engine.ReadString();
    if (HasText) InitialText = engine.ReadString();
}

void TSWFDefineEditText::Fields(FieldVisitor& v) {
    Field(v, "CharacterID", CharacterID);
    v.Object("Bounds", [this](FieldVisitor& r) { VisitRect(r, Bounds); });
    // When building, these flags must be filled before the optional fields below, whose conditions
    // read them.
    for (auto [name, flag] : std::initializer_list<std::pair<const char*, bool*>>{
             {"HasText", &HasText}, {"WordWrap", &WordWrap}, {"Multiline", &Multiline},
             {"Password", &Password}, {"ReadOnly", &ReadOnly}, {"HasTextColor", &HasTextColor},
             {"HasMaxLength", &HasMaxLength}, {"HasFont", &HasFont}, {"AutoSize", &AutoSize},
             {"HasLayout", &HasLayout}, {"NoSelect", &NoSelect}, {"Border", &Border}, {"HTML", &HTML},
             {"UseOutlines", &UseOutlines}}) {
        Field(v, name, *flag);
    }
    // Flags most fields leave clear: shown when set.
    for (auto [name, flag] : std::initializer_list<std::pair<const char*, bool*>>{
             {"HasFontClass", &HasFontClass}, {"WasStatic", &WasStatic}}) {
        // When building, a missing name has to clear the flag, or an object that held true before
        // would keep it.
        if (v.Present(name, *flag)) {
            Field(v, name, *flag);
        } else if (v.Building()) {
            *flag = false;
        }
    }
    if (HasFont) Field(v, "FontID", FontID);
    if (HasFontClass) StoredText(v, "FontClass", FontClass);
    if (HasFont || HasFontClass) Field(v, "FontHeight", FontHeight);
    if (HasTextColor) v.Object("TextColor", [this](FieldVisitor& c) { VisitRGBA(c, GetTextColor()); });
    if (HasMaxLength) Field(v, "MaxLength", MaxLength);
    if (HasLayout) {
        Field(v, "Align", Align);
        Field(v, "LeftMargin", LeftMargin);
        Field(v, "RightMargin", RightMargin);
        Field(v, "Indent", Indent);
        Field(v, "Leading", Leading);
    }
    StoredText(v, "VariableName", VariableName);
    // From version 6 on the initial text is UTF-8, except HTML text from
    // the 8-bit form, which keeps its code page bytes.
    if (HasText) {
        // HTML takes part in this choice, so it must be filled before the text is visited. Below
        // kFirstUtf8Version, HTML text gets StoredCoding just as plain text does.
        CodedText(v, "InitialText", InitialText,
                  v.Version() >= kFirstUtf8Version && HTML ? TextCoding::Html : StoredCoding(v.Version()));
    }
}

}  // namespace marblewick
