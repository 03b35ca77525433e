#include "app/tag_fields.h"

#include "swf/tags/frame_tags.h"

namespace marblewick {
namespace {

Json DescribeRGB(const TSWFRGB& color) { return Json{{"R", color.R}, {"G", color.G}, {"B", color.B}}; }

}  // namespace

Json DescribeRect(const TRect& rect) {
    return Json{{"Xmin", rect.Left}, {"Xmax", rect.Right}, {"Ymin", rect.Top}, {"Ymax", rect.Bottom}};
}

bool DescribeTagFields(const TSWFObject& tag, Json& out) {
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
    return false;
}

}  // namespace marblewick
