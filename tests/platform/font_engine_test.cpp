#include "platform/font_engine.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace marblewick
