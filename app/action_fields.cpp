#include "app/action_fields.h"

#include <variant>

#include "platform/code_page.h"
#include "swf/actions/block_actions.h"
#include "swf/actions/branch_actions.h"
#include "swf/actions/byte_code_action.h"
#include "swf/actions/navigation_actions.h"
#include "swf/actions/offset_marker.h"
#include "swf/actions/push_action.h"

namespace marblewick {
namespace {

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

class ActionDescriber {
public:
    explicit ActionDescriber(uint8_t version) : version_(version) {}

    std::string Text(const std::string& bytes) const {
        if (version_ >= 6) {
            const std::string utf8 = Utf16ToUtf8(Utf8ToUtf16(bytes));
            if (utf8 == bytes) return utf8;
        }
        return AnsiToUtf8(bytes);
    }

    Json Texts(const std::vector<std::string>& texts) const {
        Json out = Json::array();
        for (const auto& text : texts) out.push_back(Text(text));
        return out;
    }

    Json PushValue(const TPushValueInfo& info) const {
        Json out{{"ValueType", info.ValueType}};
        const TPushValue& value = info.Value;
        Json shown;
        if (const auto* text = std::get_if<std::string>(&value)) {
            shown = Text(*text);
        } else if (const auto* b = std::get_if<bool>(&value)) {
            shown = *b;
        } else if (const auto* i = std::get_if<int64_t>(&value)) {
            shown = *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            shown = *f;
        } else if (const auto* d = std::get_if<double>(&value)) {
            shown = *d;
        }
        if (info.ValueType == pushBoolean && shown.is_number_integer()) shown = shown.get<int64_t>() != 0;
        if (info.ValueType <= pushConstant16) out["Value"] = shown;
        if (!info.IsValid) out["IsValid"] = false;
        return out;
    }

    // Where each marker field of an action lands: the label read there, or
    // the error of a target that is no record boundary.
    static void Labels(TSWFAction& action, Json& out, std::initializer_list<const char*> names) {
        const auto fields = action.MarkerFields();
        auto name = names.begin();
        for (const auto& field : fields) {
            const TSWFOffsetMarker* marker = field.Ref->Peek();
            const std::string key = name != names.end() ? *name++ : "Label";
            if (!marker || marker->LabelName.empty()) continue;
            out[marker->Placed ? key : key + "Error"] = marker->LabelName;
        }
    }

    Json Describe(TSWFAction& action) const {
        const uint8_t code = action.ActionCode;
        if (const auto* raw = dynamic_cast<const TSWFActionByteCode*>(&action)) {
            const auto data = raw->Data();
            // A record of a code no class reads: its code and length.
            if (data.size() >= 3 && data[0] >= 0x80 && data.size() == 3u + (data[1] | (data[2] << 8))) {
                return Json{{"ActionCode", data[0]}, {"ActionName", "Unknown"}, {"BodyLength", data.size() - 3}};
            }
            return Json{{"ActionCode", code}, {"ActionName", "ByteCode"}, {"Data", HexBytes(data)}};
        }
        Json out{{"ActionCode", code}, {"ActionName", ActionName(code)}};
        if (const auto* marker = dynamic_cast<const TSWFOffsetMarker*>(&action)) {
            out["LabelName"] = marker->LabelName;
            return out;
        }
        if (code >= 0x80) out["BodyLength"] = action.BodyLength;
        if (!action.TrailingBytes.empty()) out["TrailingBytes"] = HexBytes(action.TrailingBytes);
        if (const auto* push = dynamic_cast<const TSWFActionPush*>(&action)) {
            Json values = Json::array();
            for (const auto& info : push->Values) values.push_back(PushValue(info));
            out["Values"] = values;
        } else if (const auto* jump = dynamic_cast<const TSWFActionJump*>(&action)) {
            out["BranchOffset"] = jump->BranchOffset;
            Labels(action, out, {"Label"});
        } else if (const auto* wait = dynamic_cast<const TSWFActionWaitForFrame*>(&action)) {
            out["Frame"] = wait->Frame;
            out["SkipCount"] = wait->SkipCount;
        } else if (const auto* wait2 = dynamic_cast<const TSWFActionWaitForFrame2*>(&action)) {
            out["SkipCount"] = wait2->SkipCount;
        } else if (const auto* pool = dynamic_cast<const TSWFActionConstantPool*>(&action)) {
            out["Constants"] = Texts(pool->Constants);
        } else if (const auto* function = dynamic_cast<const TSWFActionDefineFunction*>(&action)) {
            out["FunctionName"] = Text(function->FunctionName);
            out["Params"] = Texts(function->Params);
            out["CodeSize"] = function->CodeSize;
            Labels(action, out, {"Label"});
        } else if (const auto* f2 = dynamic_cast<const TSWFActionDefineFunction2*>(&action)) {
            out["FunctionName"] = Text(f2->FunctionName);
            out["RegisterCount"] = f2->RegisterCount;
            for (const auto& [name, flag] : std::initializer_list<std::pair<const char*, bool>>{
                     {"PreloadParent", f2->PreloadParent}, {"PreloadRoot", f2->PreloadRoot},
                     {"SuppressSuper", f2->SuppressSuper}, {"PreloadSuper", f2->PreloadSuper},
                     {"SuppressArguments", f2->SuppressArguments}, {"PreloadArguments", f2->PreloadArguments},
                     {"SuppressThis", f2->SuppressThis}, {"PreloadThis", f2->PreloadThis},
                     {"PreloadGlobal", f2->PreloadGlobal}}) {
                out[name] = flag;
            }
            Json params = Json::array();
            for (const auto& param : f2->Parameters) {
                params.push_back(Json{{"Register", param.Register}, {"ParamName", Text(param.Name)}});
            }
            out["Parameters"] = params;
            out["CodeSize"] = f2->CodeSize;
            Labels(action, out, {"Label"});
        } else if (const auto* with = dynamic_cast<const TSWFActionWith*>(&action)) {
            out["Size"] = with->Size;
            Labels(action, out, {"Label"});
        } else if (const auto* block = dynamic_cast<const TSWFActionTry*>(&action)) {
            out["CatchBlock"] = block->CatchBlock;
            out["FinallyBlock"] = block->FinallyBlock;
            out["CatchInRegister"] = block->CatchInRegister;
            out["TrySize"] = block->TrySize;
            out["CatchSize"] = block->CatchSize;
            out["FinallySize"] = block->FinallySize;
            if (block->CatchInRegister) {
                out["CatchRegister"] = block->CatchRegister;
            } else {
                out["CatchName"] = Text(block->CatchName);
            }
            if (block->CatchBlock) {
                Labels(action, out, {"TryLabel", "CatchLabel", "FinallyLabel"});
            } else {
                Labels(action, out, {"TryLabel", "FinallyLabel"});
            }
        } else if (const auto* store = dynamic_cast<const TSWFActionStoreRegister*>(&action)) {
            out["Register"] = store->Register;
        } else if (const auto* url = dynamic_cast<const TSWFActionGetUrl*>(&action)) {
            // The URL is UTF-8 whatever the version; the target is 8-bit text.
            out["URL"] = Utf16ToUtf8(Utf8ToUtf16(url->URL));
            out["Target"] = Text(url->Target);
        } else if (const auto* url2 = dynamic_cast<const TSWFActionGetURL2*>(&action)) {
            out["SendVarsMethod"] = url2->SendVarsMethod;
            out["LoadTarget"] = url2->LoadTarget;
            out["LoadVariables"] = url2->LoadVariables;
        } else if (const auto* go = dynamic_cast<const TSWFActionGotoFrame*>(&action)) {
            out["Frame"] = go->Frame;
        } else if (const auto* go2 = dynamic_cast<const TSWFActionGotoFrame2*>(&action)) {
            out["Play"] = go2->Play;
            out["SceneBiasFlag"] = go2->SceneBiasFlag;
            if (go2->SceneBiasFlag) out["SceneBias"] = go2->SceneBias;
        } else if (const auto* target = dynamic_cast<const TSWFActionSetTarget*>(&action)) {
            out["TargetName"] = Text(target->TargetName);
        } else if (const auto* label = dynamic_cast<const TSWFActionGoToLabel*>(&action)) {
            out["Label"] = Text(label->Label);
        }
        return out;
    }

private:
    uint8_t version_;
};

}  // namespace

Json DescribeActions(const TSWFActionList& actions, uint8_t version, LazyLists* lists) {
    const TSWFActionList* source = &actions;
    return DescribeList(lists, actions.size(), [source, version](size_t i) {
        return ActionDescriber(version).Describe(*(*source)[i]);
    });
}

}  // namespace marblewick
