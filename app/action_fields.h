// Action records as JSON, keyed by the field names of the action classes.
#pragma once

#include <cstdint>

#include "app/json_text.h"
#include <marblewick/swf/actions/action_record.h>

namespace marblewick {

// Each action as ActionCode, ActionName (its class name without the
// "TSWFAction" prefix) and its fields; label markers from reading as
// OffsetMarker entries with their LabelName; a record of a code no class
// reads as ByteCode, its bytes in hex. Texts are UTF-8 in files of version 6 on
// where they decode as such, else Windows-1252. With lists, the list is a
// stand-in there (see LazyLists).
Json DescribeActions(const TSWFActionList& actions, uint8_t version, LazyLists* lists = nullptr);

}  // namespace marblewick
