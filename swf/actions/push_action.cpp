/*
 * Holds the values of a push action, each a type code beside a variant, and moves them between
 * bytes, memory and a field visitor. SetValue picks a code from the kind of value, but callers may
 * then set another, so code and variant need not agree. WriteBody therefore goes by the code and
 * brings the value to the needed form with RealForm, IntegerForm or TextForm. ReadBody and the
 * visitor code keep enough of what was read, such as the byte behind a boolean, for the same bytes
 * to be written again.
 */
#include <marblewick/swf/actions/push_action.h>

#include <marblewick/platform/errors.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "swf/core/rounding.h"

namespace marblewick {
namespace {

// ReadBody hands null and undefined to AddValue as these texts, and SetValue turns them into the
// matching type codes.
const std::string kNullMarker = "FlashVar_null";
const std::string kUndefinedMarker = "FlashVar_undefined";

double RealForm(const TPushValue& value) {
    // True is -1 here as in IntegerForm, so a boolean gives the same number whichever form is
    // asked for.
    if (const auto* b = std::get_if<bool>(&value)) return *b ? -1.0 : 0.0;
    if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* f = std::get_if<float>(&value)) return *f;
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* s = std::get_if<std::string>(&value)) {
        char* end = nullptr;
        const double parsed = std::strtod(s->c_str(), &end);
        // The whole text must be a number: "12.5" passes, while "12a" and the empty text throw.
        if (s->empty() || end != s->c_str() + s->size()) {
            throw ValueError("the text \"" + *s + "\" is pushed as a number but is none");
        }
        return parsed;
    }
    return 0.0;  // null and undefined
}

int64_t IntegerForm(const TPushValue& value) {
    if (const auto* b = std::get_if<bool>(&value)) return *b ? -1 : 0;
    // Returned without a detour through double, which could not hold every integer above 2^53
    // exactly.
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    const double real = RealForm(value);
    if (std::isnan(real)) return 0;
    const double rounded = RoundHalfEven(real);
    // The limits lie just inside the 64-bit range, so the cast below never meets a value it cannot
    // represent. NaN was turned into 0 above for the same reason.
    if (rounded >= 9.2e18) return INT64_MAX;
    if (rounded <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(rounded);
}

std::string TextForm(const TPushValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (std::holds_alternative<TPushNull>(value)) return "null";
    if (std::holds_alternative<std::monostate>(value)) return "";
    char text[32];
    // Only float and double get this far. Seventeen digits are enough to read the same double
    // back, and the longest result fits the 32 bytes: 0.1 becomes 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", RealForm(value));
    return text;
}

}  // namespace

void TPushValueInfo::SetValue(const TPushValue& value) {
    IsValid = true;
    uint8_t type = pushString;
    if (std::holds_alternative<std::monostate>(value)) {
        type = pushUndefined;
    } else if (std::holds_alternative<TPushNull>(value)) {
        type = pushNull;
    } else if (std::holds_alternative<bool>(value)) {
        type = pushBoolean;
    } else if (std::holds_alternative<int64_t>(value)) {
        type = pushInteger;
    } else if (std::holds_alternative<float>(value)) {
        type = pushFloat;
    } else if (std::holds_alternative<double>(value)) {
        type = pushDouble;
    } else {
        const auto& text = std::get<std::string>(value);
        type = text == kUndefinedMarker ? pushUndefined : text == kNullMarker ? pushNull : pushString;
    }
    SetValueType(type);
    // These types are written as a type byte alone, so the text kept here is for display. An
    // undefined given as std::monostate shows as empty, one given as marker text shows as
    // "undefined".
    if (type == pushNull) {
        Value = std::string("null");
    } else if (type == pushUndefined) {
        Value = std::holds_alternative<std::monostate>(value) ? std::string() : std::string("undefined");
    } else {
        Value = value;
    }
}

void TPushValueInfo::SetValueType(uint8_t code) {
    // Code 10 leaves the type as it was; ReadBody assigns ValueType directly when it has to keep
    // that code.
    if (code != 10) ValueType = code;
}

void TSWFActionPush::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionPush&>(source);
    for (const auto& info : other.Values) {
        const size_t index = AddValue(info.Value);
        // AddValue chose a code from the variant alone. Restoring the source's code keeps an
        // integer that stands for a register or a pool index from turning into a plain integer.
        Values[index].SetValueType(info.ValueType);
        Values[index].IsValid = info.IsValid;
    }
}

// Strings and floats need version 4, and one value of another type raises that to 5. An empty list
// gives 4, and values marked invalid count too.
uint8_t TSWFActionPush::RequiredVersion() const {
    for (const auto& info : Values) {
        if (info.ValueType != pushString && info.ValueType != pushFloat) return 5;
    }
    return 4;
}

size_t TSWFActionPush::AddValue(const TPushValue& value) {
    TPushValueInfo info;
    info.SetValue(value);
    Values.push_back(std::move(info));
    return Values.size() - 1;
}

// For values whose kind does not tell their type: the integer 3 with pushConstant8 is a pool
// index, not a number.
size_t TSWFActionPush::AddValue(const TPushValue& value, uint8_t type) {
    const size_t index = AddValue(value);
    Values[index].SetValueType(type);
    return index;
}

void WritePushDouble(TBitsEngine& engine, double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    // The high half goes first: 1.0, whose bits are 0x3FF0000000000000, is written as the dword
    // 0x3FF00000 and then 0. ReadPushDouble joins the halves in the same order.
    engine.WriteDWord(static_cast<uint32_t>(bits >> 32));
    engine.WriteDWord(static_cast<uint32_t>(bits));
}

double ReadPushDouble(TBitsEngine& engine) {
    const uint64_t high = engine.ReadDWord();
    const uint64_t low = engine.ReadDWord();
    return std::bit_cast<double>((high << 32) | low);
}

void TSWFActionPush::WriteBody(TBitsEngine& engine) {
    for (const auto& info : Values) {
        // An invalid value leaves no trace in the body, not even its type byte.
        if (!info.IsValid) continue;
        engine.WriteByte(info.ValueType);
        switch (info.ValueType) {
            case pushString:
                engine.WriteString(TextForm(info.Value), "Push string");
                break;
            case pushFloat:
                engine.WriteDWord(std::bit_cast<uint32_t>(static_cast<float>(RealForm(info.Value))));
                break;
            case pushRegister:
            case pushBoolean:
            case pushConstant8:
                // The cast keeps the low byte, so a true held as bool, which is -1, goes out as
                // 0xFF, and a register of 300 as 44.
                engine.WriteByte(static_cast<uint8_t>(IntegerForm(info.Value)));
                break;
            case pushDouble:
                WritePushDouble(engine, RealForm(info.Value));
                break;
            case pushInteger:
                engine.WriteDWord(static_cast<uint32_t>(IntegerForm(info.Value)));
                break;
            case pushConstant16:
                engine.WriteWord(static_cast<uint16_t>(IntegerForm(info.Value)));
                break;
            default:  // null, undefined and codes above 9: the type byte alone
                break;
        }
    }
}

void TSWFActionPush::ReadBody(TBitsEngine& engine) {
    // The engine lies over this record's body alone.
    TPushValue value;
    // The body stores no count; values follow one another until the bytes run out, and an empty
    // body gives none.
    while (engine.Stream.Remaining() > 0) {
        const uint8_t code = engine.ReadByte();
        switch (code) {
            case pushString:
                value = engine.ReadString();
                break;
            case pushFloat:
                value = std::bit_cast<float>(engine.ReadDWord());
                break;
            case pushNull:
                value = kNullMarker;
                break;
            case pushUndefined:
                value = kUndefinedMarker;
                break;
            case pushRegister:
            case pushBoolean:
            case pushConstant8:
                // A boolean is kept as its byte rather than as bool, since bool would turn a
                // stored 1 into 0xFF on writing.
                value = int64_t{engine.ReadByte()};
                break;
            case pushDouble:
                value = ReadPushDouble(engine);
                break;
            case pushInteger:
                // The step through int32_t keeps the sign: 0xFFFFFFFF becomes -1 and not
                // 4294967295.
                value = int64_t{static_cast<int32_t>(engine.ReadDWord())};
                break;
            case pushConstant16:
                value = int64_t{engine.ReadWord()};
                break;
            default:  // no payload; the value before is used again
                break;
        }
        // The code read is kept whatever it is (10 included), so the value is
        // written back as it was read.
        const size_t index = AddValue(value);
        Values[index].ValueType = code;
    }
}

// --- fields ----------------------------------------------------------------------------

namespace {

// Serves both directions: a building visitor fills info, any other is shown what info holds.
// ValueType comes first because it decides how Value is read.
void PushValueFields(FieldVisitor& v, TPushValueInfo& info) {
    Field(v, "ValueType", info.ValueType);
    if (v.Building()) {
        info.IsValid = true;
        // A missing IsValid means true, which matches the dump, where it appears only when false.
        if (v.Present("IsValid", false)) Field(v, "IsValid", info.IsValid);
        // Codes above pushConstant16 have no payload, so no Value is asked for.
        if (info.ValueType > pushConstant16) return;
        switch (info.ValueType) {
            case pushString: {
                std::string text;
                StoredText(v, "Value", text);
                info.Value = text;
                break;
            }
            case pushFloat:
            case pushDouble: {
                double real = 0;
                v.Real("Value", real);
                // A pushFloat is held as double here too; WriteBody narrows it when it writes.
                info.Value = real;
                break;
            }
            case pushBoolean: {
                bool flag = false;
                Field(v, "Value", flag);
                info.Value = flag;
                // The byte another writer stored for the value (true as 1).
                if (v.Present("StoredByte", false)) {
                    uint8_t stored = 0;
                    Field(v, "StoredByte", stored);
                    // Refuses a byte that contradicts the flag, such as 0 for true or 1 for false.
                    if ((stored != 0) != flag) {
                        throw FieldError("StoredByte", std::to_string(stored) + " does not store the Value " +
                                                           (flag ? "true" : "false"));
                    }
                    // The integer replaces the bool, so WriteBody puts out exactly this byte.
                    info.Value = int64_t{stored};
                }
                break;
            }
            case pushNull:
            case pushUndefined: {
                // The type says it all; dump shows the value as read.
                std::string text;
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
                v.Integer("Value", n, info.ValueType == pushInteger ? INT32_MIN : 0, most);
                info.Value = n;
                break;
            }
        }
        return;
    }
    // Dump: the value as it is held.
    if (info.ValueType <= pushConstant16) {
        // The kind of value held decides here, not the type code, because callers can combine the
        // two freely.
        if (auto* text = std::get_if<std::string>(&info.Value)) {
            StoredText(v, "Value", *text);
        } else if (auto* b = std::get_if<bool>(&info.Value)) {
            Field(v, "Value", *b);
        } else if (auto* i = std::get_if<int64_t>(&info.Value)) {
            if (info.ValueType == pushBoolean) {
                bool flag = *i != 0;
                // A held 1 is shown as true with a StoredByte of 1. A held 0xFF is shown as plain
                // true, which builds a bool and is written as 0xFF again.
                Field(v, "Value", flag);
                // This library writes true as FF; other writers store 1.
                if (*i != 0 && *i != 0xFF) {
                    uint8_t stored = static_cast<uint8_t>(*i);
                    Field(v, "StoredByte", stored);
                }
            } else {
                // The full 64-bit range is passed because a value set in code need not fit the
                // field its type would write.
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

}  // namespace

void TSWFActionPush::Fields(FieldVisitor& v) {
    // The visitor can resize Values through the Resizer, so the callback looks each entry up by
    // index instead of holding a reference.
    v.List("Values", Values.size(), Resizer(Values), [this](FieldVisitor& e, size_t i) { PushValueFields(e, Values[i]); });
}

}  // namespace marblewick
