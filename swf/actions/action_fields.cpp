#include <marblewick/swf/actions/action_fields.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/actions/offset_marker.h>

namespace marblewick {
namespace {

// The labels of one action list while build walks it: the entries that
// name a place, and the fields that refer to one by name.
struct ListLabels {
    struct Reference {
        TSWFAction* Action;  // owned by the list
        size_t Field;        // index into Action->MarkerFields()
        std::string Key;     // "Label", "TryLabel", ...
        std::string Number;  // the field of the stored number: "BranchOffset", ...
        std::string Name;
        bool Stored;  // the number is given too: written as it stands, checked
    };
    std::vector<Reference> References;
};

// The label of each marker field of an action, under the field's label key:
// describing shows where the field lands (the label read there, or under
// the key + "Error" why no label could stand there); building notes the
// names given, to link once the list is whole.
void LabelReferences(FieldVisitor& v, TSWFAction& action, ListLabels* labels) {
    const auto fields = action.MarkerFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const char* key = fields[i].LabelKey;
        if (!v.Building()) {
            const TSWFOffsetMarker* marker = fields[i].Ref->Peek();
            if (!marker || marker->LabelName.empty()) continue;
            std::string name = marker->LabelName;
            Field(v, (marker->Placed ? std::string(key) : std::string(key) + "Error").c_str(), name);
            continue;
        }
        if (!v.Present(key, false)) {
            if (!fields[i].UseStored) {
                throw FieldError(fields[i].NumberKey, "missing: give it, or the label of its target as " + std::string(key));
            }
            continue;
        }
        std::string name;
        Field(v, key, name);
        labels->References.push_back({&action, i, key, fields[i].NumberKey, name, fields[i].UseStored});
    }
}

std::string HexBytes(std::span<const uint8_t> bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Bytes as hex pairs, spaces between them optional.
std::vector<uint8_t> ParseHexBytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : text) {
        if (c == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            throw FieldError("Data", "'" + std::string(1, c) + "' is no hex digit");
        }
        digits += c;
    }
    if (digits.size() % 2) throw FieldError("Data", "an odd number of hex digits");
    for (size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The action a build entry names, by ActionCode or ActionName; both given,
// they must agree.
std::unique_ptr<TSWFAction> MakeAction(FieldVisitor& v) {
    std::string name;
    if (v.Present("ActionName", false)) Field(v, "ActionName", name);
    if (name == "ByteCode") {
        // Dump shows the code its bytes start with, which they hold.
        v.Present("ActionCode", false);
        return std::make_unique<TSWFActionByteCode>();
    }
    if (v.Present("ActionCode", false) || name.empty()) {
        uint8_t code = 0;
        Field(v, "ActionCode", code);
        std::unique_ptr<TSWFAction> action = CreateActionByCode(code);
        if (!action) {
            throw FieldError("ActionCode", "no action class has code " + std::to_string(code) +
                                               "; give the record's bytes as a ByteCode entry");
        }
        if (!name.empty() && name != ActionName(code)) {
            throw FieldError("ActionName", "'" + name + "' is not the name of code " + std::to_string(code) + " (" +
                                               ActionName(code) + ")");
        }
        return action;
    }
    for (int code = 0; code < actionByteCode; ++code) {
        if (ActionName(static_cast<uint8_t>(code)) != name) continue;
        if (auto action = CreateActionByCode(static_cast<uint8_t>(code))) return action;
    }
    throw FieldError("ActionName", "no action is named '" + name + "'");
}


// The entries of an action list: actions, and labels (offset markers) that
// dump prints where a branch or block ends and build links by name.
void VisitAction(FieldVisitor& v, std::unique_ptr<TSWFAction>& action, ListLabels* labels) {
    if (v.Building()) {
        if (v.Present("LabelName", false)) {
            // A place in the list, which writes nothing itself; dump shows
            // it with the code and name of a marker.
            v.Present("ActionCode", false);
            v.Present("ActionName", false);
            auto marker = std::make_unique<TSWFOffsetMarker>();
            Field(v, "LabelName", marker->LabelName);
            if (marker->LabelName.empty()) throw FieldError("LabelName", "empty");
            marker->Active = false;
            marker->Placed = true;
            action = std::move(marker);
            return;
        }
        action = MakeAction(v);
        if (auto* raw = dynamic_cast<TSWFActionByteCode*>(action.get())) {
            std::string hex;
            Field(v, "Data", hex);
            raw->SetData(ParseHexBytes(hex));
            return;
        }
    } else {
        uint8_t code = action->ActionCode;
        std::string name = ActionName(code);
        if (auto* raw = dynamic_cast<TSWFActionByteCode*>(action.get())) {
            if (!raw->Data().empty()) code = raw->Data()[0];
            Field(v, "ActionCode", code);
            Field(v, "ActionName", name);
            std::string hex = HexBytes(raw->Data());
            Field(v, "Data", hex);
            return;
        }
        Field(v, "ActionCode", code);
        Field(v, "ActionName", name);
        if (auto* marker = dynamic_cast<TSWFOffsetMarker*>(action.get())) {
            Field(v, "LabelName", marker->LabelName);
            return;
        }
    }
    const uint8_t code = action->ActionCode;
    if (code >= 0x80) v.Derived("BodyLength", [a = action.get()] { return int64_t{a->BodyLength}; });
    if (v.Present("TrailingBytes", !action->TrailingBytes.empty())) v.Bytes("TrailingBytes", action->TrailingBytes);
    action->Fields(v);
    LabelReferences(v, *action, labels);
}


// Build: links the fields that name a label. A field without its number
// gets a marker of its own where the label stands (a forward marker serves
// one field only); a field with its number is written as it stands and
// checked, once written, to land on its label.
void LinkLabels(FieldVisitor& v, const char* listName, TSWFActionList& actions, ListLabels& labels) {
    std::map<std::string, size_t> places;
    std::map<const TSWFAction*, size_t> indexOf;
    for (size_t i = 0; i < actions.size(); ++i) {
        indexOf[actions[i].get()] = i;
        const auto* marker = dynamic_cast<const TSWFOffsetMarker*>(actions[i].get());
        if (!marker) continue;
        if (!places.emplace(marker->LabelName, i).second) {
            throw FieldError(std::string(listName) + "[" + std::to_string(i) + "].LabelName",
                             "'" + marker->LabelName + "' names two places in one list");
        }
    }
    std::vector<std::pair<size_t, std::unique_ptr<TSWFAction>>> inserted;
    // Where each record starts and ends, in bytes: worked out once, by the
    // first check that needs them (every length is known by then), and
    // shared by all the checks of the list.
    using Spans = std::unordered_map<const TSWFAction*, std::pair<int64_t, int64_t>>;
    auto spans = std::make_shared<std::optional<Spans>>();
    for (const auto& reference : labels.References) {
        const size_t at = indexOf.at(reference.Action);
        const std::string path = std::string(listName) + "[" + std::to_string(at) + "]";
        const auto place = places.find(reference.Name);
        if (place == places.end()) {
            throw FieldError(path + "." + reference.Key, "no label '" + reference.Name + "' in this list");
        }
        TSWFMarkerRef& ref = *reference.Action->MarkerFields()[reference.Field].Ref;
        if (!reference.Stored) {
            TSWFOffsetMarker* marker = ref.Get();
            marker->Active = true;
            marker->Placed = true;
            marker->Backward = place->second < at;
            marker->LabelName = reference.Name;
            inserted.emplace_back(place->second, ref.Release());
            continue;
        }
        const TSWFAction* action = reference.Action;
        const TSWFOffsetMarker* label = static_cast<const TSWFOffsetMarker*>(actions[place->second].get());
        const TSWFActionList* list = &actions;
        const size_t field = reference.Field;
        v.AfterWriting([=] {
            if (!*spans) {
                Spans& table = spans->emplace();
                table.reserve(list->size());
                int64_t position = 0;
                for (const auto& entry : *list) {
                    const int64_t start = position;
                    position += RecordSize(*entry);
                    table.emplace(entry.get(), std::pair{start, position});
                }
            }
            const Spans& table = **spans;
            const int64_t end = table.at(action).second;
            const int64_t target = table.at(label).first;
            const int64_t lands = end + const_cast<TSWFAction*>(action)->MarkerFields()[field].Target;
            if (lands != target) {
                throw FieldError(path + "." + reference.Number,
                                 "lands " + std::to_string(lands - end) + " bytes after its record, but label '" +
                                     reference.Name + "' stands " + std::to_string(target - end) +
                                     " bytes after it (leave the number out to have it computed)");
            }
        });
    }
    if (inserted.empty()) return;
    std::stable_sort(inserted.begin(), inserted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TSWFActionList linked;
    linked.reserve(actions.size() + inserted.size());
    size_t next = 0;
    for (size_t i = 0; i < actions.size(); ++i) {
        while (next < inserted.size() && inserted[next].first == i) linked.push_back(std::move(inserted[next++].second));
        linked.push_back(std::move(actions[i]));
    }
    actions = std::move(linked);
}

}  // namespace

void VisitActions(FieldVisitor& v, const char* name, TSWFActionList& actions) {
    ListLabels labels;
    v.List(name, actions.size(), [&actions](size_t n) { actions.resize(n); },
           [&actions, &labels](FieldVisitor& e, size_t i) { VisitAction(e, actions[i], &labels); });
    if (v.Building()) LinkLabels(v, name, actions, labels);
}

}  // namespace marblewick
