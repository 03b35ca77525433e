#include "platform/font_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "test_support.h"

namespace marblewick {
namespace {

TLogFont Logical(const std::string& face, bool bold = false) {
    TLogFont font;
    font.SetFace(face);
    font.Height = -1024;
    font.Weight = bold ? 700 : 400;
    return font;
}

using PrivateFonts = test::TempFolder;

// A registered font file answers for its own family and style, ahead of an
// installed copy of the same family; removed, it no longer does.
TEST_F(PrivateFonts, ARegisteredFileAnswersForItsFamilyUntilRemoved) {
    const std::string copy = (folder_ / "private-sans.ttf").string();
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", copy);
    FontEngine& engine = FontEngine::Instance();
    ASSERT_TRUE(engine.RegisterPrivateFont(copy));
    EXPECT_EQ(engine.FindFamily("dejavu sans"), std::optional<std::string>("DejaVu Sans"));
    EXPECT_EQ(SelectedFont(Logical("DejaVu Sans")).FilePath(), copy);
    // Another style of the family comes from the installed fonts.
    const SelectedFont bold(Logical("DejaVu Sans", true));
    EXPECT_NE(bold.FilePath(), copy);
    EXPECT_EQ(bold.FamilyName(), "DejaVu Sans");
    engine.RemovePrivateFont(copy);
    const SelectedFont after(Logical("DejaVu Sans"));
    EXPECT_NE(after.FilePath(), copy);
    EXPECT_EQ(after.FamilyName(), "DejaVu Sans");
}

TEST_F(PrivateFonts, AFileThatIsNoFontIsRefused) {
    EXPECT_FALSE(FontEngine::Instance().RegisterPrivateFont(Write("not-a-font.ttf", {'h', 'i'})));
    EXPECT_FALSE(FontEngine::Instance().RegisterPrivateFont((folder_ / "missing.ttf").string()));
}

// 16.16 values round to the nearest unit, halves away from zero, as llround
// does, over the range outlines use and at the halves themselves.
TEST(FixedFromDouble, RoundsAsLlround) {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> spread(-40000.0, 40000.0);
    std::vector<double> values = {0.0, -0.0, 1.0 / 131072, -1.0 / 131072, 3.0 / 131072, -3.0 / 131072, 32767.99999, -32768.0};
    for (int i = 0; i < 200000; ++i) values.push_back(spread(random));
    for (int i = -1000; i <= 1000; ++i) values.push_back((i + 0.5) / 65536.0);
    for (const double value : values) {
        const auto raw = static_cast<uint32_t>(std::llround(value * 65536.0));
        const TFixed fixed = TFixed::FromDouble(value);
        ASSERT_EQ(fixed.Fract, raw & 0xFFFF) << value;
        ASSERT_EQ(fixed.Value, static_cast<int16_t>(raw >> 16)) << value;
    }
}

}  // namespace
}  // namespace marblewick
