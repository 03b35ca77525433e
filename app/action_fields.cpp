#include "app/action_fields.h"

#include "app/record_fields.h"

namespace marblewick {

Json DescribeActions(const TSWFActionList& actions, uint8_t version, LazyLists* lists) {
    Json out = Json::object();
    JsonDescriber describer(out, lists);
    VisitActions(describer, "Actions", const_cast<TSWFActionList&>(actions), version);
    return out["Actions"];
}

}  // namespace marblewick
