// Branches and frame waits: Jump and If carry a signed offset to their
// target, given as a number or through an offset marker; WaitForFrame and
// WaitForFrame2 skip a number of actions while a frame is not loaded.
#pragma once

#include <cstdint>

#include <marblewick/swf/actions/offset_marker.h>

namespace marblewick {

class TSWFActionJump : public TSWFAction4 {
public:
    static constexpr uint8_t kCode = 0x99;
    TSWFActionJump() : TSWFAction4(kCode) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    void WriteAction(TBitsEngine& engine) override;
    std::vector<TSWFMarkerField> MarkerFields() override;

    void SetBranchOffset(int16_t offset) {
        BranchOffset = offset;
        HasBranchOffset = true;
    }
    // The marker of the target, created on first use; the caller inserts it
    // into the list with InsertMarker.
    TSWFOffsetMarker* GetMarker() { return Marker.Get(); }

    int16_t BranchOffset = 0;  // from the end of this record to the target
    TSWFMarkerRef Marker;
    bool HasBranchOffset = false;
    int64_t StartPosition = 0;

protected:
    explicit TSWFActionJump(uint8_t code) : TSWFAction4(code) {}
};

// Branches when the value on the stack is true.
class TSWFActionIf : public TSWFActionJump {
public:
    static constexpr uint8_t kCode = 0x9D;
    TSWFActionIf() : TSWFActionJump(kCode) {}
};

class TSWFActionWaitForFrame : public TSWFAction {
public:
    static constexpr uint8_t kCode = 0x8A;
    TSWFActionWaitForFrame() : TSWFAction(kCode) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t Frame = 0;
    uint8_t SkipCount = 0;  // actions, not bytes
};

// The frame comes from the stack; the skip count is the record's one byte.
class TSWFActionWaitForFrame2 : public TSWFAction4 {
public:
    static constexpr uint8_t kCode = 0x8D;
    TSWFActionWaitForFrame2() : TSWFAction4(kCode) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint8_t SkipCount = 0;
    // Whether the body holds the skip count: older writers left it empty,
    // which reads as a count of 0 and is written empty again.
    bool SkipCountStored = true;
};

}  // namespace marblewick
