// The fields of action records through the visitor: dump's and build's
// description of every action class.
#include <cctype>
#include <map>
#include <span>
#include <variant>

#include "app/record_fields.h"
#include "platform/code_page.h"
#include <marblewick/swf/actions/block_actions.h>
#include <marblewick/swf/actions/branch_actions.h>
#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/actions/navigation_actions.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/actions/push_action.h>

namespace marblewick {
namespace {

// Text of the script: UTF-8 from version 6 on when it decodes, else
// Windows-1252.
TextCoding ScriptCoding(uint8_t version) { return StoredCoding(version); }

void ScriptText(FieldVisitor& v, const char* name, std::string& bytes, uint8_t version) {
    CodedText(v, name, bytes, ScriptCoding(version));
}

void ScriptTexts(FieldVisitor& v, const char* name, std::vector<std::string>& texts, uint8_t version) {
    CodedTexts(v, name, texts, ScriptCoding(version));
}

// The labels of one action list while build walks it: the entries that
// name a place, and the fields that refer to one by name.
struct ListLabels {
    // Action stays valid while the list is rearranged: the list holds owning pointers, so moving
    // an entry leaves the object where it is. Positions in the list are worked out later, in
    // LinkLabels.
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

// A stored branch or block number: given in the document, it is written as
// it stands; else a label must give the target.
template <typename T>
void StoredNumber(FieldVisitor& v, const char* name, T& value, bool& has) {
    // Only build sets the flag, from whether the document has the member. Dump leaves it alone and
    // shows the number in any case. With the number absent in build, value is not touched and
    // LabelReferences asks for a label.
    if (v.Building()) has = v.Present(name, false);
    if (has || !v.Building()) Field(v, name, value);
}

// The label of each marker field of an action, named by keys in the order of
// MarkerFields(): dump shows where the field lands (the label read there, or
// under key + "Error" why no label could stand there); build notes the names
// given, to link once the list is whole.
void LabelReferences(FieldVisitor& v, TSWFAction& action, std::initializer_list<const char*> keys,
                     const char* number, bool stored, ListLabels* labels) {
    // Keys and fields pair by position, and the walk ends with the shorter of the two. A caller's
    // keys must therefore follow the fields MarkerFields() returns for the action's present state.
    const auto fields = action.MarkerFields();
    auto key = keys.begin();
    for (size_t i = 0; i < fields.size() && key != keys.end(); ++i, ++key) {
        if (!v.Building()) {
            // A field without a marker, or whose marker has no name, adds nothing to the dump; the
            // stored number alone describes it.
            const TSWFOffsetMarker* marker = fields[i].Ref->Peek();
            if (!marker || marker->LabelName.empty()) continue;
            std::string name = marker->LabelName;
            // For a Jump, a placed marker is shown under "Label" and one that found no place under
            // "LabelError".
            Field(v, (marker->Placed ? std::string(*key) : std::string(*key) + "Error").c_str(), name);
            continue;
        }
        if (!v.Present(*key, false)) {
            // The error is placed at the number's field, since either member would do. For Try
            // that is TrySize, whichever of its labels is missing.
            if (!stored) throw BuildError(number, "missing: give it, or the label of its target as " + std::string(*key));
            continue;
        }
        std::string name;
        Field(v, *key, name);
        // The name is only noted, not looked up: the label may stand further down the list, in an
        // entry not read yet. An entry that gives both number and name is noted too, with Stored
        // set, so that the two get compared.
        labels->References.push_back({&action, i, *key, number, name, stored});
    }
}

void VisitPushValue(FieldVisitor& v, TPushValueInfo& info, uint8_t version) {
    // The type goes first because in build it decides how Value is read and which alternative of
    // the variant is filled.
    Field(v, "ValueType", info.ValueType);
    if (v.Building()) {
        // Valid unless the document says otherwise, which mirrors dump: it prints IsValid only
        // when it is false.
        info.IsValid = true;
        if (v.Present("IsValid", false)) Field(v, "IsValid", info.IsValid);
        // Types above pushConstant16 carry no Value in either direction; the dump branch below has
        // the same limit.
        if (info.ValueType > pushConstant16) return;
        switch (info.ValueType) {
            case pushString: {
                std::string text;
                ScriptText(v, "Value", text, version);
                info.Value = text;
                break;
            }
            case pushFloat:
            case pushDouble: {
                // Both real types are held as a double when built; the type code, not the variant,
                // keeps them apart.
                double real = 0;
                v.Real("Value", real);
                info.Value = real;
                break;
            }
            case pushBoolean: {
                bool flag = false;
                Field(v, "Value", flag);
                info.Value = flag;
                break;
            }
            case pushNull:
            case pushUndefined: {
                // The type says it all; dump shows the value as read.
                std::string text;
                // Value is optional here and kept as text, empty when left out.
                if (v.Present("Value", false)) Field(v, "Value", text);
                info.Value = text;
                break;
            }
            default: {
                int64_t n = 0;
                // The range of the value's field: a register or pool index
                // of one byte or two, or a 32-bit integer.
                const int64_t most = info.ValueType == pushConstant16 ? UINT16_MAX
                                     : info.ValueType == pushInteger  ? INT32_MAX
                                                                      : UINT8_MAX;
                // A pushInteger thus takes -2147483648 to 2147483647, a pushConstant16 0 to 65535,
                // and the other types that end up here 0 to 255.
                v.Integer("Value", n, info.ValueType == pushInteger ? INT32_MIN : 0, most);
                info.Value = n;
                break;
            }
        }
        return;
    }
    // Dump: the value as it is held.
    if (info.ValueType <= pushConstant16) {
        // Dump goes by the alternative the variant holds rather than by ValueType, since reading
        // may hold a value in another form than build does. An alternative not tested here prints
        // no Value.
        if (auto* text = std::get_if<std::string>(&info.Value)) {
            ScriptText(v, "Value", *text, version);
        } else if (auto* b = std::get_if<bool>(&info.Value)) {
            Field(v, "Value", *b);
        } else if (auto* i = std::get_if<int64_t>(&info.Value)) {
            // A boolean held as a number is shown as true or false, the form build reads for this
            // type: 1 becomes true, 0 false.
            if (info.ValueType == pushBoolean) {
                bool flag = *i != 0;
                Field(v, "Value", flag);
            } else {
                // The widest range, as dump shows what was read; the limits of each type apply in
                // build only.
                v.Integer("Value", *i, INT64_MIN, INT64_MAX);
            }
        } else if (auto* f = std::get_if<float>(&info.Value)) {
            double real = *f;
            v.Real("Value", real);
        } else if (auto* d = std::get_if<double>(&info.Value)) {
            v.Real("Value", *d);
        }
    }
    if (!info.IsValid) Field(v, "IsValid", info.IsValid);
}


// The bytes 0x0A and 0xFF give "0A FF"; no bytes give an empty text. ParseHexBytes reads this form
// back.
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
        // Spaces are dropped before the digits are paired, so "0AFF", "0A FF" and "0 AF F" all
        // give the same two bytes. Other white space is refused as no hex digit.
        if (c == ' ') continue;
        // The cast matters: isxdigit is undefined for negative values, which a plain char can have
        // for bytes from 0x80 on.
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            throw BuildError("Data", "'" + std::string(1, c) + "' is no hex digit");
        }
        digits += c;
    }
    // Checked before the loop, so that every step there finds two digits. With the digit test
    // above, stoi cannot fail and gives at most 255.
    if (digits.size() % 2) throw BuildError("Data", "an odd number of hex digits");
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
    // Settled before the code is looked at: for such an entry dump shows the first byte of the
    // data as ActionCode, and that code may have no class.
    if (name == "ByteCode") return std::make_unique<TSWFActionByteCode>();
    // With neither member given, the entry is treated as one that names its action by code, so
    // ActionCode is the member asked for.
    if (v.Present("ActionCode", false) || name.empty()) {
        uint8_t code = 0;
        Field(v, "ActionCode", code);
        std::unique_ptr<TSWFAction> action = CreateActionByCode(code);
        if (!action) {
            throw BuildError("ActionCode", "no action class has code " + std::to_string(code) +
                                               "; give the record's bytes as a ByteCode entry");
        }
        if (!name.empty() && name != ActionName(code)) {
            throw BuildError("ActionName", "'" + name + "' is not the name of code " + std::to_string(code) + " (" +
                                               ActionName(code) + ")");
        }
        return action;
    }
    // A name alone has to be searched for, code by code. A match on a code without a class does
    // not end the search, so a name that has no class behind it ends in the error below.
    for (int code = 0; code < actionByteCode; ++code) {
        if (ActionName(static_cast<uint8_t>(code)) != name) continue;
        if (auto action = CreateActionByCode(static_cast<uint8_t>(code))) return action;
    }
    throw BuildError("ActionName", "no action is named '" + name + "'");
}


// The entries of an action list: actions, and labels (offset markers) that
// dump prints where a branch or block ends and build links by name.
void VisitAction(FieldVisitor& v, std::unique_ptr<TSWFAction>& action, uint8_t version, ListLabels* labels) {
    if (v.Building()) {
        // Tested before MakeAction, as a label needs neither code nor name: LabelName alone makes
        // the entry a marker.
        if (v.Present("LabelName", false)) {
            // A place in the list, which writes nothing itself.
            auto marker = std::make_unique<TSWFOffsetMarker>();
            Field(v, "LabelName", marker->LabelName);
            // An empty name could not come back from a dump, where LabelReferences takes it for no
            // label at all.
            if (marker->LabelName.empty()) throw BuildError("LabelName", "empty");
            // This marker only holds the place. The active ones, which belong to a field, are
            // added beside it by LinkLabels.
            marker->Active = false;
            marker->Placed = true;
            action = std::move(marker);
            return;
        }
        // In build the slot is still empty here, resized by VisitActions; from this point on both
        // directions have an action to work with.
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
            // The code shown is the record's own first byte: data 5A 01 gives ActionCode 90, while
            // ActionName still says ByteCode. Without data the action's own code is shown.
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
    // Only codes with the high bit set carry a length in their record. The check runs later, so it
    // holds the action's plain pointer: the slot that the reference names is emptied when
    // LinkLabels moves the actions to a new list.
    if (code >= 0x80) v.Derived("BodyLength", [a = action.get()] { return int64_t{a->BodyLength}; });
    // Dump shows the member only when there are such bytes; build reads it only when given.
    if (v.Present("TrailingBytes", !action->TrailingBytes.empty())) v.Bytes("TrailingBytes", action->TrailingBytes);
    // The first class that matches decides, so a class derived from another one in this chain has
    // to be tested before its base. An action that matches none has no fields beyond those above.
    if (auto* push = dynamic_cast<TSWFActionPush*>(action.get())) {
        // Dump walks the size given here; build first resizes the values to the document's count,
        // then fills each in place.
        v.List("Values", push->Values.size(), [push](size_t n) { push->Values.resize(n); },
               [push, version](FieldVisitor& e, size_t i) { VisitPushValue(e, push->Values[i], version); });
    } else if (auto* jump = dynamic_cast<TSWFActionJump*>(action.get())) {
        // The number comes before the label, here and in the blocks below: StoredNumber sets the
        // flag that LabelReferences takes by value to tell whether a label is required.
        StoredNumber(v, "BranchOffset", jump->BranchOffset, jump->HasBranchOffset);
        LabelReferences(v, *jump, {"Label"}, "BranchOffset", jump->HasBranchOffset, labels);
    } else if (auto* wait = dynamic_cast<TSWFActionWaitForFrame*>(action.get())) {
        Field(v, "Frame", wait->Frame);
        Field(v, "SkipCount", wait->SkipCount);
    } else if (auto* wait2 = dynamic_cast<TSWFActionWaitForFrame2*>(action.get())) {
        Field(v, "SkipCount", wait2->SkipCount);
    } else if (auto* pool = dynamic_cast<TSWFActionConstantPool*>(action.get())) {
        ScriptTexts(v, "Constants", pool->Constants, version);
    } else if (auto* function = dynamic_cast<TSWFActionDefineFunction*>(action.get())) {
        ScriptText(v, "FunctionName", function->FunctionName, version);
        ScriptTexts(v, "Params", function->Params, version);
        StoredNumber(v, "CodeSize", function->CodeSize, function->HasCodeSize);
        LabelReferences(v, *function, {"Label"}, "CodeSize", function->HasCodeSize, labels);
    } else if (auto* f2 = dynamic_cast<TSWFActionDefineFunction2*>(action.get())) {
        ScriptText(v, "FunctionName", f2->FunctionName, version);
        Field(v, "RegisterCount", f2->RegisterCount);
        // The flags go through one table of names and pointers, so each is read or shown by the
        // same call; the table's order is the order in which they are visited.
        for (auto [name, flag] : std::initializer_list<std::pair<const char*, bool*>>{
                 {"PreloadParent", &f2->PreloadParent}, {"PreloadRoot", &f2->PreloadRoot},
                 {"SuppressSuper", &f2->SuppressSuper}, {"PreloadSuper", &f2->PreloadSuper},
                 {"SuppressArguments", &f2->SuppressArguments}, {"PreloadArguments", &f2->PreloadArguments},
                 {"SuppressThis", &f2->SuppressThis}, {"PreloadThis", &f2->PreloadThis},
                 {"PreloadGlobal", &f2->PreloadGlobal}}) {
            Field(v, name, *flag);
        }
        v.List("Parameters", f2->Parameters.size(), [f2](size_t n) { f2->Parameters.resize(n); },
               [f2, version](FieldVisitor& e, size_t i) {
                   Field(e, "Register", f2->Parameters[i].Register);
                   ScriptText(e, "ParamName", f2->Parameters[i].Name, version);
               });
        StoredNumber(v, "CodeSize", f2->CodeSize, f2->HasCodeSize);
        LabelReferences(v, *f2, {"Label"}, "CodeSize", f2->HasCodeSize, labels);
    } else if (auto* with = dynamic_cast<TSWFActionWith*>(action.get())) {
        StoredNumber(v, "Size", with->Size, with->HasSize);
        LabelReferences(v, *with, {"Label"}, "Size", with->HasSize, labels);
    } else if (auto* block = dynamic_cast<TSWFActionTry*>(action.get())) {
        Field(v, "CatchBlock", block->CatchBlock);
        Field(v, "FinallyBlock", block->FinallyBlock);
        Field(v, "CatchInRegister", block->CatchInRegister);
        // TrySize speaks for all three sizes: when it is given, the other two are read with it;
        // when it is absent, the targets must come from labels.
        if (v.Building()) block->HasSizes = v.Present("TrySize", false);
        if (block->HasSizes || !v.Building()) {
            Field(v, "TrySize", block->TrySize);
            Field(v, "CatchSize", block->CatchSize);
            Field(v, "FinallySize", block->FinallySize);
        }
        // The flag, visited above, chooses how the caught value is named: by a register number or
        // by a variable's name. Only the chosen member is visited.
        if (block->CatchInRegister) {
            Field(v, "CatchRegister", block->CatchRegister);
        } else {
            ScriptText(v, "CatchName", block->CatchName, version);
        }
        // Without a catch block the second key has to pair with the finally field, so this relies
        // on MarkerFields() leaving the catch field out then. CatchBlock must be set before this
        // point.
        if (block->CatchBlock) {
            LabelReferences(v, *block, {"TryLabel", "CatchLabel", "FinallyLabel"}, "TrySize", block->HasSizes, labels);
        } else {
            LabelReferences(v, *block, {"TryLabel", "FinallyLabel"}, "TrySize", block->HasSizes, labels);
        }
    } else if (auto* store = dynamic_cast<TSWFActionStoreRegister*>(action.get())) {
        Field(v, "Register", store->Register);
    } else if (auto* url = dynamic_cast<TSWFActionGetUrl*>(action.get())) {
        ScriptText(v, "URL", url->URL, 6);  // UTF-8 whatever the version
        ScriptText(v, "Target", url->Target, version);
    } else if (auto* url2 = dynamic_cast<TSWFActionGetURL2*>(action.get())) {
        Field(v, "SendVarsMethod", url2->SendVarsMethod);
        Field(v, "LoadTarget", url2->LoadTarget);
        Field(v, "LoadVariables", url2->LoadVariables);
    } else if (auto* go = dynamic_cast<TSWFActionGotoFrame*>(action.get())) {
        Field(v, "Frame", go->Frame);
    } else if (auto* go2 = dynamic_cast<TSWFActionGotoFrame2*>(action.get())) {
        Field(v, "Play", go2->Play);
        Field(v, "SceneBiasFlag", go2->SceneBiasFlag);
        // SceneBias is part of the description only when the flag visited just before it is set.
        if (go2->SceneBiasFlag) Field(v, "SceneBias", go2->SceneBias);
    } else if (auto* target = dynamic_cast<TSWFActionSetTarget*>(action.get())) {
        ScriptText(v, "TargetName", target->TargetName, version);
    } else if (auto* label = dynamic_cast<TSWFActionGoToLabel*>(action.get())) {
        // This Label is a text the action carries, not the name of a place in the list, so it is
        // not noted for linking.
        ScriptText(v, "Label", label->Label, version);
    }
}


// Build: links the fields that name a label. A field without its number
// gets a marker of its own where the label stands (a forward marker serves
// one field only); a field with its number is written as it stands and
// checked, once written, to land on its label.
void LinkLabels(FieldVisitor& v, const char* listName, TSWFActionList& actions, ListLabels& labels) {
    // Both maps hold positions in the list as the document gives it. They stay right through the
    // loop below because new markers are gathered aside and merged only at the end.
    std::map<std::string, size_t> places;
    std::map<const TSWFAction*, size_t> indexOf;
    for (size_t i = 0; i < actions.size(); ++i) {
        indexOf[actions[i].get()] = i;
        const auto* marker = dynamic_cast<const TSWFOffsetMarker*>(actions[i].get());
        if (!marker) continue;
        // A name given twice is refused even when no field uses it, as a reference could not tell
        // which place is meant.
        if (!places.emplace(marker->LabelName, i).second) {
            throw BuildError(std::string(listName) + "[" + std::to_string(i) + "].LabelName",
                             "'" + marker->LabelName + "' names two places in one list");
        }
    }
    std::vector<std::pair<size_t, std::unique_ptr<TSWFAction>>> inserted;
    for (const auto& reference : labels.References) {
        const size_t at = indexOf.at(reference.Action);
        const std::string path = std::string(listName) + "[" + std::to_string(at) + "]";
        const auto place = places.find(reference.Name);
        if (place == places.end()) {
            throw BuildError(path + "." + reference.Key, "no label '" + reference.Name + "' in this list");
        }
        TSWFMarkerRef& ref = *reference.Action->MarkerFields()[reference.Field].Ref;
        if (!reference.Stored) {
            TSWFOffsetMarker* marker = ref.Get();
            marker->Active = true;
            marker->Placed = true;
            // In a list with the label at 1 and an If at 8, 1 < 8 makes the marker backward; a
            // Jump at 0 to a label at 3 gets a forward one. The two positions are never equal, as
            // an entry is either a label or an action.
            marker->Backward = place->second < at;
            marker->LabelName = reference.Name;
            // The list takes over ownership of the marker, so its members are set before it is
            // released.
            inserted.emplace_back(place->second, ref.Release());
            continue;
        }
        const TSWFAction* action = reference.Action;
        const TSWFOffsetMarker* label = static_cast<const TSWFOffsetMarker*>(actions[place->second].get());
        const TSWFActionList* list = &actions;
        const size_t field = reference.Field;
        // The check runs after this function has returned, so it captures by value: reference is
        // copied whole, as the labels it lives in are gone by then. The action list itself is
        // reached by pointer and must outlive the writing.
        v.AfterWriting([=] {
            // Byte positions, now that every length is known.
            int64_t position = 0, end = 0, target = -1;
            // The label's position is taken before its entry, the action's after its own record,
            // where offsets count from. A Jump of 5 bytes, a record of 3 and then the label give
            // end 5 and target 8: a BranchOffset of 3 lands there, while 4 lands at 9 and is
            // refused.
            for (const auto& entry : *list) {
                if (entry.get() == label) target = position;
                position += RecordSize(*entry);
                if (entry.get() == action) end = position;
            }
            // The cast is needed only to call MarkerFields(), which is not const; the check
            // changes nothing.
            const int64_t lands = end + const_cast<TSWFAction*>(action)->MarkerFields()[field].Target;
            if (lands != target) {
                throw BuildError(path + "." + reference.Number,
                                 "lands " + std::to_string(lands - end) + " bytes after its record, but label '" +
                                     reference.Name + "' stands " + std::to_string(target - end) +
                                     " bytes after it (leave the number out to have it computed)");
            }
        });
    }
    if (inserted.empty()) return;
    // The merge below passes over the markers once, so they must be in order of place. Being
    // stable, the sort keeps markers for the same label in the order of their references.
    std::stable_sort(inserted.begin(), inserted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TSWFActionList linked;
    linked.reserve(actions.size() + inserted.size());
    size_t next = 0;
    // Markers go in just before the label they belong to: one for a label at 1 lands at 1 and the
    // label moves to 2. Each place is the index of an existing entry, so no marker is left over
    // after the loop.
    for (size_t i = 0; i < actions.size(); ++i) {
        while (next < inserted.size() && inserted[next].first == i) linked.push_back(std::move(inserted[next++].second));
        linked.push_back(std::move(actions[i]));
    }
    // The new entries go into the same vector object, so the checks that hold its address see the
    // merged list.
    actions = std::move(linked);
}

}  // namespace

void VisitActions(FieldVisitor& v, const char* name, TSWFActionList& actions, uint8_t version) {
    // One set per list, so a name is known only within its own list, and the same name may be used
    // in another.
    ListLabels labels;
    v.List(name, actions.size(), [&actions](size_t n) { actions.resize(n); },
           [&actions, version, &labels](FieldVisitor& e, size_t i) { VisitAction(e, actions[i], version, &labels); });
    // Linking waits until every entry exists, since a field may name a label below it. Dump has
    // noted no references and leaves the list as it is.
    if (v.Building()) LinkLabels(v, name, actions, labels);
}

}  // namespace marblewick
