// DefineEditText: a text field with optional font, colour, maximum length and
// paragraph layout, a variable name and an initial text (UTF-8, or UTF-16).
// Its strings are stored as the file's version stores text: UTF-8 from
// version 6, Windows-1252 below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFDefineEditText : public TSWFObject {
public:
    TSWFDefineEditText() : TSWFObject(tagDefineEditText) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return HasFontClass ? 9 : AutoSize ? 6 : 4; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return CharacterID; }
    TSWFRGBA& GetTextColor();
    const TSWFRGBA* TextColor() const { return textColor_.get(); }

    uint8_t Align = 0;
    bool AutoSize = false;
    bool Border = false;
    TSWFRect Bounds;
    uint16_t CharacterID = 0;
    uint16_t FontHeight = 0;
    uint16_t FontID = 0;
    bool HasFont = false;
    // A font named by its ActionScript 3 class (version 9), in FontClass.
    bool HasFontClass = false;
    std::string FontClass;
    bool HasLayout = false;
    bool HasMaxLength = false;
    bool HasText = false;
    bool HasTextColor = false;
    bool HTML = false;
    uint16_t Indent = 0;
    std::string InitialText;  // UTF-8, written as the file's version stores text
    int16_t Leading = 0;
    uint16_t LeftMargin = 0;
    uint16_t MaxLength = 0;
    bool Multiline = false;
    bool NoSelect = false;
    bool Password = false;
    bool ReadOnly = false;
    uint16_t RightMargin = 0;
    bool UseOutlines = false;
    std::string VariableName;
    std::u16string WideInitialText;  // written instead of InitialText when not empty, as InitialText is
    bool WordWrap = false;
    // Set by authoring tools on a field that was static text; players ignore it.
    bool WasStatic = false;

private:
    std::unique_ptr<TSWFRGBA> textColor_;
};

}  // namespace marblewick
