/*
 * Copies, reads, writes and visits the bodies of four small tags: two that are a pair of words,
 * and two that carry a password hash. ReadBody and WriteBody must take the members in the same
 * order, since a body tells its words apart by position alone. Fields offers the same members by
 * name to a visitor, which may be showing a tag or building it. Assign lets the base class copy
 * its part, then casts the source to its own type, so a source of another type throws
 * std::bad_cast.
 */
#include <marblewick/swf/tags/player_settings_tags.h>

#include <marblewick/platform/errors.h>

namespace marblewick {

void TSWFScriptLimits::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFScriptLimits&>(source);
    MaxRecursionDepth = other.MaxRecursionDepth;
    ScriptTimeoutSeconds = other.ScriptTimeoutSeconds;
}

void TSWFScriptLimits::ReadBody(TBitsEngine& engine) {
    MaxRecursionDepth = engine.ReadWord();
    ScriptTimeoutSeconds = engine.ReadWord();
}

void TSWFScriptLimits::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(MaxRecursionDepth);
    engine.WriteWord(ScriptTimeoutSeconds);
}

void TSWFScriptLimits::Fields(FieldVisitor& v) {
    Field(v, "MaxRecursionDepth", MaxRecursionDepth);
    Field(v, "ScriptTimeoutSeconds", ScriptTimeoutSeconds);
}

void TSWFSetTabIndex::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFSetTabIndex&>(source);
    Depth = other.Depth;
    TabIndex = other.TabIndex;
}

void TSWFSetTabIndex::ReadBody(TBitsEngine& engine) {
    Depth = engine.ReadWord();
    TabIndex = engine.ReadWord();
}

void TSWFSetTabIndex::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(Depth);
    engine.WriteWord(TabIndex);
}

void TSWFSetTabIndex::Fields(FieldVisitor& v) {
    Field(v, "Depth", Depth);
    Field(v, "TabIndex", TabIndex);
}

void TSWFEnableDebugger::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFEnableDebugger&>(source);
    Reserved = other.Reserved;
    HasPassword = other.HasPassword;
    PasswordHash = other.PasswordHash;
}

void TSWFEnableDebugger::ReadBody(TBitsEngine& engine) {
    const uint64_t start = engine.Stream.Position();
    if (TagID == tagEnableDebugger2) Reserved = engine.ReadWord();
    // No flag in the body says whether a hash follows: bytes left over mean there is one. With a
    // BodySize of 2, tagEnableDebugger2 has used 2 bytes by now and 2 < 2 gives no password, while
    // the other tag has used none and reads a string.
    HasPassword = engine.Stream.Position() - start < BodySize;
    PasswordHash = HasPassword ? engine.ReadString() : std::string();
}

void TSWFEnableDebugger::WriteBody(TBitsEngine& engine) {
    if (TagID == tagEnableDebugger2) engine.WriteWord(Reserved);
    if (HasPassword) engine.WriteString(PasswordHash, "PasswordHash");
}

void TSWFEnableDebugger::Fields(FieldVisitor& v) {
    if (TagID == tagEnableDebugger2) Field(v, "Reserved", Reserved);
    if (v.Has("PasswordHash", HasPassword)) {
        StoredText(v, "PasswordHash", PasswordHash);
    } else if (v.Building()) {
        // A document without the hash must not leave an earlier one behind.
        PasswordHash.clear();
    }
}

void TSWFEnableTelemetry::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFEnableTelemetry&>(source);
    Reserved = other.Reserved;
    PasswordHash = other.PasswordHash;
}

void TSWFEnableTelemetry::ReadBody(TBitsEngine& engine) {
    Reserved = engine.ReadWord();
    PasswordHash = ReadRemainingBody(engine);
}

void TSWFEnableTelemetry::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(Reserved);
    // Written by its length, to match ReadBody, which takes all that is left of the body after the
    // reserved word.
    engine.WriteBytes(PasswordHash.data(), static_cast<int64_t>(PasswordHash.size()));
}

void TSWFEnableTelemetry::Fields(FieldVisitor& v) {
    Field(v, "Reserved", Reserved);
    v.Bytes("PasswordHash", PasswordHash);
}

}  // namespace marblewick
