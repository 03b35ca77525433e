#include <marblewick/swf/tags/edit_text.h>

#include "platform/code_page.h"

namespace marblewick {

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
    if (other.HasFont) FontID = other.FontID, FontHeight = other.FontHeight;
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
    engine.WriteRect(Bounds.ToTRect());
    for (bool flag : {HasText, WordWrap, Multiline, Password, ReadOnly, HasTextColor, HasMaxLength, HasFont, false,
                      AutoSize, HasLayout, NoSelect, Border, false, HTML, UseOutlines}) {
        engine.WriteBit(flag);
    }
    if (HasFont) {
        engine.WriteWord(FontID);
        engine.WriteWord(FontHeight);
    }
    if (HasTextColor) engine.WriteRGBA(GetTextColor().ToRGBA());
    if (HasMaxLength) engine.WriteWord(MaxLength);
    if (HasLayout) {
        engine.WriteByte(Align);
        engine.WriteWord(LeftMargin);
        engine.WriteWord(RightMargin);
        engine.WriteWord(Indent);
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
    Bounds.FromTRect(engine.ReadRect());
    const uint8_t first = engine.ReadByte();
    HasText = first & 0x80, WordWrap = first & 0x40, Multiline = first & 0x20, Password = first & 0x10;
    ReadOnly = first & 0x08, HasTextColor = first & 0x04, HasMaxLength = first & 0x02, HasFont = first & 0x01;
    const uint8_t second = engine.ReadByte();
    AutoSize = second & 0x40, HasLayout = second & 0x20, NoSelect = second & 0x10, Border = second & 0x08;
    HTML = second & 0x02, UseOutlines = second & 0x01;
    if (HasFont) {
        FontID = engine.ReadWord();
        FontHeight = engine.ReadWord();
    }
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

}  // namespace marblewick
