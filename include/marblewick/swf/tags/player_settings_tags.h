// Tags that set how the player runs a movie: script limits, tab order,
// and the debugger and telemetry permissions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFScriptLimits : public TSWFObject {
public:
    TSWFScriptLimits() : TSWFObject(tagScriptLimits) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 7; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t MaxRecursionDepth = 256;
    uint16_t ScriptTimeoutSeconds = 15;
};

// The tab order of the object at a depth.
class TSWFSetTabIndex : public TSWFObject {
public:
    TSWFSetTabIndex() : TSWFObject(tagSetTabIndex) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 7; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t Depth = 0;
    uint16_t TabIndex = 0;
};

// Lets a debugger attach: EnableDebugger (a password's MD5-crypt hash, or
// none) and EnableDebugger2 (a reserved word first). The hash is shown as
// stored; the password itself is never in the file.
class TSWFEnableDebugger : public TSWFObject {
public:
    TSWFEnableDebugger() : TSWFObject(tagEnableDebugger) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return TagID == tagEnableDebugger2 ? 6 : 5; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t Reserved = 0;       // EnableDebugger2
    bool HasPassword = false;    // an empty body has none
    std::string PasswordHash;

protected:
    explicit TSWFEnableDebugger(uint16_t tagID) : TSWFObject(tagID) {}
};

class TSWFEnableDebugger2 : public TSWFEnableDebugger {
public:
    TSWFEnableDebugger2() : TSWFEnableDebugger(tagEnableDebugger2) {}
};

// Lets a profiler attach; with the SHA-256 of a password when one is set.
// Players that do not know it skip it, so it raises no version.
class TSWFEnableTelemetry : public TSWFObject {
public:
    TSWFEnableTelemetry() : TSWFObject(tagEnableTelemetry) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    uint16_t Reserved = 0;
    std::vector<uint8_t> PasswordHash;  // 32 bytes, or none
};

}  // namespace marblewick
