// Actions that move the timeline, change the target or load: GotoFrame,
// GotoFrame2, GoToLabel, SetTarget, GetUrl and GetURL2.
#pragma once

#include <cstdint>
#include <string>

#include <marblewick/swf/actions/action_record.h>

namespace marblewick {

class TSWFActionGotoFrame : public TSWFAction {
public:
    static constexpr uint8_t kCode = 0x81;
    explicit TSWFActionGotoFrame(uint16_t frame = 0) : TSWFAction(kCode), Frame(frame) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override { Frame = engine.ReadWord(); }
    void WriteBody(TBitsEngine& engine) override { engine.WriteWord(Frame); }
    void Fields(FieldVisitor& v) override;

    uint16_t Frame = 0;  // counted from 0
};

// Goes to the frame on the stack (a number, or a label text).
class TSWFActionGotoFrame2 : public TSWFAction4 {
public:
    static constexpr uint8_t kCode = 0x9F;
    TSWFActionGotoFrame2() : TSWFAction4(kCode) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    void SetSceneBias(uint16_t bias) {
        SceneBias = bias;
        SceneBiasFlag = true;
    }

    bool Play = false;
    uint16_t SceneBias = 0;
    bool SceneBiasFlag = false;
};

class TSWFActionGoToLabel : public TSWFAction {
public:
    static constexpr uint8_t kCode = 0x8C;
    explicit TSWFActionGoToLabel(std::string label = {}) : TSWFAction(kCode), Label(std::move(label)) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override { Label = engine.ReadString(); }
    void WriteBody(TBitsEngine& engine) override { engine.WriteString(Label, "GoToLabel Label"); }
    void Fields(FieldVisitor& v) override;

    std::string Label;  // UTF-8
};

class TSWFActionSetTarget : public TSWFAction {
public:
    static constexpr uint8_t kCode = 0x8B;
    explicit TSWFActionSetTarget(std::string target = {}) : TSWFAction(kCode), TargetName(std::move(target)) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override { TargetName = engine.ReadString(); }
    void WriteBody(TBitsEngine& engine) override { engine.WriteString(TargetName, "SetTarget TargetName"); }
    void Fields(FieldVisitor& v) override;

    std::string TargetName;  // UTF-8; empty: back to the movie itself
};

// Loads URL into Target. The URL is UTF-8 in files of every version; the
// target is stored as every string of the file is.
class TSWFActionGetUrl : public TSWFAction {
public:
    static constexpr uint8_t kCode = 0x83;
    TSWFActionGetUrl() : TSWFAction(kCode) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    std::string Target;
    std::string URL;  // UTF-8 in every version of the file
};

// Loads the URL on the stack into the target on the stack.
class TSWFActionGetURL2 : public TSWFAction4 {
public:
    static constexpr uint8_t kCode = 0x9A;
    TSWFActionGetURL2() : TSWFAction4(kCode) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    bool LoadTarget = false;     // the target is a sprite, not a browser window
    bool LoadVariables = false;  // load variables rather than a movie
    uint8_t SendVarsMethod = 0;  // 0 none, 1 GET, 2 POST
};

}  // namespace marblewick
