// The fields of a tag object as JSON, keyed by the field names of the tag
// classes: dump's entry to the Fields() each record class gives.
#pragma once

#include <cstdint>

#include "app/json_text.h"
#include <marblewick/swf/actions/action_record.h>
#include <marblewick/swf/tags/shape_records.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

struct DescribeOptions {
    uint8_t Version = 0;    // of the file the tag came from: decides how names decode
    bool Detailed = false;  // every shape record and every byte, not only counts
    // Where long lists go as stand-ins, to be described as they are written;
    // null describes them whole.
    LazyLists* Lists = nullptr;
};

// Adds the fields of tag to out.
void DescribeTagFields(const TSWFObject& tag, Json& out, const DescribeOptions& options);

Json DescribeShapeRecord(const TSWFShapeRecord& record);

}  // namespace marblewick
