/*
 * Copies, reads, writes and exposes the fields of the actions that jump to a frame or label, set a
 * target or fetch a URL. Where an action has both ReadBody and WriteBody, the two must lay out the
 * same bytes in the same order. Fields hands the same members to a visitor that may fill them as
 * well as show them, so a flag is visited before the field that depends on it.
 */
#include <marblewick/swf/actions/navigation_actions.h>

namespace marblewick {

void TSWFActionGotoFrame::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    // The cast is to a reference, so a source of another class throws std::bad_cast, by which time
    // the base part is already copied.
    Frame = dynamic_cast<const TSWFActionGotoFrame&>(source).Frame;
}

void TSWFActionGotoFrame2::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionGotoFrame2&>(source);
    Play = other.Play;
    SceneBiasFlag = other.SceneBiasFlag;
    if (other.SceneBiasFlag) SceneBias = other.SceneBias;
}

void TSWFActionGotoFrame2::ReadBody(TBitsEngine& engine) {
    const uint8_t flags = engine.ReadByte();
    // A flags byte of 0x03 sets both fields and a word follows; 0x01 sets Play alone and the body
    // ends there. The other six bits are not kept.
    SceneBiasFlag = flags & 0x02;
    Play = flags & 0x01;
    if (SceneBiasFlag) SceneBias = engine.ReadWord();
}

void TSWFActionGotoFrame2::WriteBody(TBitsEngine& engine) {
    engine.WriteByte(static_cast<uint8_t>((SceneBiasFlag ? 0x02 : 0) | (Play ? 0x01 : 0)));
    if (SceneBiasFlag) engine.WriteWord(SceneBias);
}

void TSWFActionGoToLabel::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    Label = dynamic_cast<const TSWFActionGoToLabel&>(source).Label;
}

void TSWFActionSetTarget::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    TargetName = dynamic_cast<const TSWFActionSetTarget&>(source).TargetName;
}

void TSWFActionGetUrl::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionGetUrl&>(source);
    Target = other.Target;
    URL = other.URL;
}

void TSWFActionGetUrl::ReadBody(TBitsEngine& engine) {
    // The URL is UTF-8 in every version, as players read it.
    TBitsEngine utf8(engine.Stream);
    // Both engines work on one stream, so Target starts where the URL ended and the two reads
    // cannot be swapped.
    URL = utf8.ReadString();
    Target = engine.ReadString();
}

void TSWFActionGetUrl::WriteBody(TBitsEngine& engine) {
    TBitsEngine utf8(engine.Stream);
    utf8.WriteString(URL, "GetURL URL");
    engine.WriteString(Target, "GetURL Target");
}

void TSWFActionGetURL2::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionGetURL2&>(source);
    LoadTarget = other.LoadTarget;
    LoadVariables = other.LoadVariables;
    SendVarsMethod = other.SendVarsMethod;
}

void TSWFActionGetURL2::ReadBody(TBitsEngine& engine) {
    const uint8_t b = engine.ReadByte();
    // A byte of 0x82 gives SendVarsMethod 2, LoadTarget set and LoadVariables clear. Bits 2 to 5
    // are dropped, and WriteBody puts zeros there.
    SendVarsMethod = b >> 6;
    LoadTarget = b & 0x02;
    LoadVariables = b & 0x01;
}

void TSWFActionGetURL2::WriteBody(TBitsEngine& engine) {
    // The mask keeps the method within its two bits: a SendVarsMethod of 5 goes out as 1.
    engine.WriteByte(static_cast<uint8_t>(((SendVarsMethod & 3) << 6) | (LoadTarget ? 0x02 : 0) |
                                          (LoadVariables ? 0x01 : 0)));
}

void TSWFActionGotoFrame::Fields(FieldVisitor& v) { Field(v, "Frame", Frame); }

void TSWFActionGotoFrame2::Fields(FieldVisitor& v) {
    Field(v, "Play", Play);
    Field(v, "SceneBiasFlag", SceneBiasFlag);
    if (SceneBiasFlag) Field(v, "SceneBias", SceneBias);
}

void TSWFActionGoToLabel::Fields(FieldVisitor& v) { StoredText(v, "Label", Label); }

void TSWFActionSetTarget::Fields(FieldVisitor& v) { StoredText(v, "TargetName", TargetName); }

void TSWFActionGetUrl::Fields(FieldVisitor& v) {
    // The URL is UTF-8 whatever the version.
    CodedText(v, "URL", URL, TextCoding::Utf8OrAnsi);
    StoredText(v, "Target", Target);
}

void TSWFActionGetURL2::Fields(FieldVisitor& v) {
    Field(v, "SendVarsMethod", SendVarsMethod);
    Field(v, "LoadTarget", LoadTarget);
    Field(v, "LoadVariables", LoadVariables);
}

}  // namespace marblewick
