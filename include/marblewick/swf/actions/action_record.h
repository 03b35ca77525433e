// Action records: the bytecode of frame scripts and clip event handlers.
// Every action writes its record (code, and for codes of 0x80 and above a
// 16-bit length and a body) and can read its body back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/core/field_visitor.h>

namespace marblewick {

class TSWFMarkerRef;

// A field of an action whose number an offset marker can give: a branch
// offset or a block size.
struct TSWFMarkerField {
    TSWFMarkerRef* Ref = nullptr;
    bool UseStored = false;  // the stored number is written as it is
    int32_t Stored = 0;      // the stored number itself
    // Where the stored number points, in bytes from the end of the record.
    int64_t Target = 0;
    // The document keys of the label the field lands on and of the stored
    // number ("Label" and "BranchOffset").
    const char* LabelKey = "Label";
    const char* NumberKey = "";
};

class TSWFAction {
public:
    virtual ~TSWFAction() = default;
    virtual void Assign(const TSWFAction& source) {
        BodyLength = source.BodyLength;
        TrailingBytes = source.TrailingBytes;
    }
    virtual uint8_t RequiredVersion() const { return 3; }
    // Reads the fields of the body after the length field; the engine lies
    // over the body alone. The base reads none.
    virtual void ReadBody(TBitsEngine& engine);
    virtual void WriteBody(TBitsEngine&) {}
    // Writes the whole record: code, then for codes of 0x80 and above the
    // length and the body measured in a scratch stream.
    virtual void WriteAction(TBitsEngine& engine);
    // The marker fields of a branch or block action; none for the others.
    virtual std::vector<TSWFMarkerField> MarkerFields() { return {}; }
    // The fields of the body (see FieldVisitor); the base has none. The
    // labels that marker fields land on are described by the list that
    // holds the action (VisitActions).
    virtual void Fields(FieldVisitor&) {}

    uint8_t ActionCode;
    uint16_t BodyLength = 0;
    // Bytes of a body read from a file that follow the fields its class
    // reads; written back after them, so nothing read is lost.
    std::vector<uint8_t> TrailingBytes;

protected:
    explicit TSWFAction(uint8_t code) : ActionCode(code) {}
};

// A branch or block number stored in the record: given in a document, it is
// written as it stands (has is set); left out, a label gives the target.
template <typename T>
void StoredNumberField(FieldVisitor& v, const char* name, T& value, bool& has) {
    if (v.Building()) has = v.Present(name, false);
    if (has || !v.Building()) Field(v, name, value);
}

// Version families.
class TSWFAction4 : public TSWFAction {
public:
    uint8_t RequiredVersion() const override { return 4; }

protected:
    using TSWFAction::TSWFAction;
};

class TSWFAction5 : public TSWFAction {
public:
    uint8_t RequiredVersion() const override { return 5; }

protected:
    using TSWFAction::TSWFAction;
};

class TSWFAction6 : public TSWFAction {
public:
    uint8_t RequiredVersion() const override { return 6; }

protected:
    using TSWFAction::TSWFAction;
};

class TSWFAction7 : public TSWFAction {
public:
    uint8_t RequiredVersion() const override { return 7; }

protected:
    using TSWFAction::TSWFAction;
};

// An owning list of actions in stream order.
using TSWFActionList = std::vector<std::unique_ptr<TSWFAction>>;

// Pseudo codes of objects that live in action lists but are not records.
enum PseudoActionCodes : uint8_t { actionByteCode = 0xFE, actionOffsetMarker = 0xFF };

// A new action of the class of a code, or nullptr for a code no class has.
std::unique_ptr<TSWFAction> CreateActionByCode(uint8_t code);

// The name of an action code ("Stop", "GetURL2"), or "Unknown".
std::string ActionName(uint8_t code);

// Bytes the record of an action occupies in the stream.
uint32_t RecordSize(const TSWFAction& action);

// Reads records from the engine's position and appends them to list, until
// an end byte (consumed, not stored) or until budget bytes are used; at
// least one record is read. Each body is read within its declared length. A
// code of 0x80 or above that no class has is kept whole as raw bytes. Data
// that ends early or a body that breaks its length throws FormatError. Then
// the label pass puts label markers where the new branches and blocks end.
// Returns whether the list ended with its end byte.
bool ReadActionList(TBitsEngine& engine, TSWFActionList& list, uint32_t budget);

// Appends a copy of every action of source to target; the copies of branch
// and block actions refer to the copies of their markers.
void CopyActionList(const TSWFActionList& source, TSWFActionList& target);

}  // namespace marblewick
