// TFlashText: a text of the movie, static (DefineText or DefineText2: a line
// of glyphs from an embedded font) or dynamic (DefineEditText: a text field).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/movie/flash_object.h>

namespace marblewick {

class TFlashFont;

class TFlashText : public TFlashVisualObject {
public:
    // Color: red in the lowest byte, alpha in the highest. The rectangle is in
    // twips. Throws ValueError without a font.
    TFlashText(const std::u16string& text, uint32_t color, TFlashFont* font, int32_t left, int32_t top,
               int32_t right, int32_t bottom);

    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override;
    void WriteTag(TBitsEngine& engine) override;

    void SetFont(TFlashFont* font);
    void SetWideText(const std::u16string& text);
    void SetAnsiText(const std::string& text);
    void SetDynamic(bool on);
    void SetHTML(bool on);
    void SetHasLayout(bool on);
    void SetAlign(uint8_t align);
    void SetIndent(int32_t value);
    void SetLeading(int32_t value);
    void SetLeftMargin(int32_t value);
    void SetRightMargin(int32_t value);
    int32_t GetIndent() const;
    int32_t GetLeading() const;
    int32_t GetLeftMargin() const;
    int32_t GetRightMargin() const;
    void SetHeight(uint16_t height);
    uint16_t GetHeight() const;
    void SetMaxLength(int32_t length);
    TSWFRGBA& GetColor();
    TSWFMatrix& GetMatrix();
    bool IsDynamic() const { return Dynamic; }

    // A static text holds at most this many glyphs in one text record; longer
    // texts go on in further records.
    static constexpr size_t kGlyphsPerRecord = 255;

    uint8_t Align = 0;  // 0 left, 1 right, 2 center, 3 justify
    bool AutoSize = false;
    bool Border = false;
    TSWFRect Bounds;
    int32_t CharSpacing = 0;
    TSWFRGBA Color{false};
    bool Dynamic = false;
    TFlashFont* Font = nullptr;  // not owned: the movie owns its fonts
    bool HasLayout = false;
    bool HTML = false;
    int32_t Indent = 0;
    int32_t Leading = 0;
    int32_t LeftMargin = 0;
    int32_t MaxLength = 0;
    bool Multiline = false;
    bool NoSelect = false;
    bool IsPassword = false;
    int32_t X = 0;
    int32_t Y = 0;
    bool ReadOnly = false;
    int32_t RightMargin = 0;
    std::string AnsiText;
    uint16_t Height = 0;
    bool UseOutlines = false;
    std::string VariableName;
    std::u16string WideText;
    bool WordWrap = false;
    bool HasColor = false;
    bool HasMaxLength = false;
    bool AtPoint = false;

private:
    void WriteDynamic(TBitsEngine& engine);
    void WriteStatic(TBitsEngine& engine);

    std::unique_ptr<TSWFMatrix> matrix_;
};

}  // namespace marblewick
