#include "app/tag_fields.h"

#include "app/record_fields.h"

namespace marblewick {

bool DescribeTagFields(const TSWFObject& tag, Json& out, const DescribeOptions& options) {
    JsonDescriber describer(out, options.Lists, options.Detailed);
    // Describing reads the tag only; the visitor's fields take references
    // because build walks the same description to set them.
    return VisitTagFields(describer, const_cast<TSWFObject&>(tag), FieldOptions{options.Version});
}

Json DescribeRect(const TRect& rect) {
    return Json{{"Xmin", rect.Left}, {"Xmax", rect.Right}, {"Ymin", rect.Top}, {"Ymax", rect.Bottom}};
}

Json DescribeShapeRecord(const TSWFShapeRecord& record) {
    Json out = Json::object();
    JsonDescriber describer(out, nullptr);
    VisitShapeRecord(describer, const_cast<TSWFShapeRecord&>(record));
    return out;
}

}  // namespace marblewick
