// Push: the action that puts constants on the script machine's stack. Each
// value is a dynamically typed TPushValue and the push type code that says
// how it is written (string, float, null, undefined, register, boolean,
// double, integer, constant-pool index).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <marblewick/swf/actions/action_record.h>

namespace marblewick {

// The script value null.
struct TPushNull {
    bool operator==(const TPushNull&) const = default;
};

// A value to push: nothing (undefined), null, a boolean, an integer, a
// 32-bit or 64-bit real, or a UTF-8 text. The texts
// "FlashVar_null" and "FlashVar_undefined" stand for null and undefined.
using TPushValue = std::variant<std::monostate, TPushNull, bool, int64_t, float, double, std::string>;

// Push type codes.
enum PushValueType : uint8_t {
    pushString = 0,
    pushFloat = 1,
    pushNull = 2,
    pushUndefined = 3,
    pushRegister = 4,
    pushBoolean = 5,
    pushDouble = 6,
    pushInteger = 7,
    pushConstant8 = 8,
    pushConstant16 = 9,
};

class TPushValueInfo {
public:
    // Classifies the value and stores it; null and undefined are stored as
    // the texts "null" and "undefined".
    void SetValue(const TPushValue& value);
    // Code 10 changes nothing.
    void SetValueType(uint8_t code);

    TPushValue Value;
    uint8_t ValueType = 0;
    bool IsValid = false;
};

class TSWFActionPush : public TSWFAction4 {
public:
    static constexpr uint8_t kCode = 0x96;
    TSWFActionPush() : TSWFAction4(kCode) {}
    void Assign(const TSWFAction& source) override;
    // 4 when every value is a string or a float, else 5.
    uint8_t RequiredVersion() const override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    // Appends a value, classified; returns its index.
    size_t AddValue(const TPushValue& value);
    // Appends a value with a push type of the caller's: a register number
    // (pushRegister) or a constant-pool index (pushConstant8, pushConstant16).
    size_t AddValue(const TPushValue& value, uint8_t type);
    uint16_t ValueCount() const { return static_cast<uint16_t>(Values.size()); }
    TPushValueInfo& ValueInfo(size_t index) { return Values.at(index); }
    const TPushValueInfo& ValueInfo(size_t index) const { return Values.at(index); }
    TPushValue GetValue(size_t index) const { return Values.at(index).Value; }

    std::vector<TPushValueInfo> Values;
};

// The double's bytes in the order of a Push record: the high 32-bit word,
// then the low one, each little-endian.
void WritePushDouble(TBitsEngine& engine, double value);
double ReadPushDouble(TBitsEngine& engine);

}  // namespace marblewick
