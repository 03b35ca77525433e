// TSWFActionByteCode: action records held as raw bytes in an action list,
// written as they stand with no code byte or length of their own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <marblewick/swf/actions/action_record.h>

namespace marblewick {

class TSWFActionByteCode : public TSWFAction4 {
public:
    TSWFActionByteCode() : TSWFAction4(actionByteCode) {}
    void Assign(const TSWFAction& source) override;
    void WriteBody(TBitsEngine& engine) override;

    // The bytes, which the action keeps.
    void SetData(std::vector<uint8_t> bytes);
    std::span<const uint8_t> Data() const { return data_; }
    int32_t DataSize() const { return static_cast<int32_t>(data_.size()); }

private:
    std::vector<uint8_t> data_;
};

}  // namespace marblewick
