#include "app/tag_fields.h"

#include "app/field_visitor.h"

namespace marblewick {

void DescribeTagFields(const TSWFObject& tag, Json& out, const DescribeOptions& options) {
    JsonDescriber describer(out, options.Lists, options.Version, options.Detailed);
    // Describing only reads the tag; Fields() takes it as it may be built.
    const_cast<TSWFObject&>(tag).Fields(describer);
}

Json DescribeShapeRecord(const TSWFShapeRecord& record) {
    Json out = Json::object();
    JsonDescriber describer(out, nullptr, kFirstUtf8Version);
    const_cast<TSWFShapeRecord&>(record).Fields(describer);
    return out;
}

}  // namespace marblewick
