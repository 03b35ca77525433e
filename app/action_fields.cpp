/*
 * Runs the action visitor, which build uses too, in its describing direction, collecting into a
 * scratch object from which the "Actions" member is returned.
 */
#include "app/action_fields.h"

#include "app/field_visitor.h"
#include <marblewick/swf/actions/action_fields.h>

namespace marblewick {

Json DescribeActions(const TSWFActionList& actions, uint8_t version, LazyLists* lists) {
    Json out = Json::object();
    JsonDescriber describer(out, lists, version);
    // Describing only reads the list.
    VisitActions(describer, "Actions", const_cast<TSWFActionList&>(actions));
    return out["Actions"];
}

}  // namespace marblewick
