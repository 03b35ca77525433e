// PlaceObject2: puts a character on the display list at a depth or changes
// the one there, with optional matrix, colour transform, ratio, name, clip
// depth and clip actions (event handlers of a sprite instance).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <marblewick/swf/actions/action_record.h>
#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/tags/filters.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

// Clip events as bits of a 32-bit set; the bit numbers are the order in
// which the events are written.
enum ClipEvent : uint32_t {
    ClipEventKeyUp = 1u << 0,
    ClipEventKeyDown = 1u << 1,
    ClipEventMouseUp = 1u << 2,
    ClipEventMouseDown = 1u << 3,
    ClipEventMouseMove = 1u << 4,
    ClipEventUnload = 1u << 5,
    ClipEventEnterFrame = 1u << 6,
    ClipEventLoad = 1u << 7,
    ClipEventDragOver = 1u << 8,
    ClipEventRollOut = 1u << 9,
    ClipEventRollOver = 1u << 10,
    ClipEventReleaseOutside = 1u << 11,
    ClipEventRelease = 1u << 12,
    ClipEventPress = 1u << 13,
    ClipEventInitialize = 1u << 14,
    ClipEventData = 1u << 15,
    ClipEventConstruct = 1u << 16,
    ClipEventKeyPress = 1u << 17,
    ClipEventDragOut = 1u << 18,
};
using TSWFClipEvents = uint32_t;

// CLIPEVENTFLAGS: 2 bytes below version 6, 4 bytes from version 6 on.
void WriteClipEventFlags(TBitsEngine& engine, TSWFClipEvents events, uint8_t version);
TSWFClipEvents ReadClipEventFlags(TBitsEngine& engine, uint8_t version);

class TSWFClipActionRecord {
public:
    void Assign(const TSWFClipActionRecord& source);
    // Sets the key code; a code other than 0 adds the key-press event, 0 removes it.
    void SetKeyCode(uint8_t code);

    TSWFActionList Actions;
    TSWFClipEvents EventFlags = 0;
    uint8_t KeyCode = 0;
    // The end byte after the actions, which this library does not write
    // but other writers do; and bytes after it, as stored.
    bool EndAction = false;
    std::vector<uint8_t> TrailingBytes;
};

class TSWFClipActions {
public:
    TSWFClipActionRecord& AddRecord(TSWFClipEvents flags, uint8_t keyCode);
    TSWFClipActionRecord& GetRecord(size_t index) { return *ClipActionRecords.at(index); }
    void Assign(const TSWFClipActions& source);
    void Fields(FieldVisitor& v);

    std::vector<std::unique_ptr<TSWFClipActionRecord>> ClipActionRecords;
    TSWFClipEvents AllEventFlags = 0;
    // The bytes of the end marker as stored, where not the version's (4
    // from version 6, else 2): 0 when the records end with the body, 2 for
    // the short form in a later file. Players take both.
    std::optional<uint8_t> EndFlagSize;
};

// PlaceObject, the first form: a character, its depth and matrix, and a
// colour transform without alpha when bytes follow the matrix.
class TSWFPlaceObject : public TSWFObject {
public:
    TSWFPlaceObject() : TSWFObject(tagPlaceObject) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::string Subject() const override { return "PlaceObject (depth " + std::to_string(Depth) + ")"; }

    uint16_t CharacterID = 0;
    uint16_t Depth = 0;
    TSWFMatrix Matrix;
    bool HasColorTransform = false;
    TSWFColorTransform ColorTransform;  // its alpha terms are not stored
};

class TSWFPlaceObject2 : public TSWFObject {
public:
    TSWFPlaceObject2() : TSWFObject(tagPlaceObject2) {}
    void Assign(const TBasedSWFObject& source) override;
    // 5 with clip actions, 6 when they use Construct, KeyPress or DragOut.
    uint8_t RequiredVersion() const override;
    // The engine's version decides the width of the event flags; one that
    // cannot state the events used is refused (ValueError).
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::string Subject() const override { return "PlaceObject2 (depth " + std::to_string(Depth) + ")"; }

    TSWFMatrix& GetMatrix();
    TSWFColorTransform& GetColorTransform();
    TSWFClipActions& GetClipActions();
    const TSWFMatrix* Matrix() const { return matrix_.get(); }
    const TSWFColorTransform* ColorTransform() const { return colorTransform_.get(); }
    const TSWFClipActions* ClipActions() const { return clipActions_.get(); }
    void SetCharacterID(uint16_t id) { CharacterID = id, PlaceFlagHasCharacter = true; }
    void SetClipDepth(uint16_t depth) { ClipDepth = depth, PlaceFlagHasClipDepth = true; }
    void SetRatio(uint16_t ratio) { Ratio = ratio, PlaceFlagHasRatio = true; }
    void SetName(const std::string& name);
    // Every event the clip actions handle.
    TSWFClipEvents UsedEvents() const;

    uint16_t CharacterID = 0;
    uint16_t ClipDepth = 0;
    uint16_t Depth = 0;
    std::string Name;  // UTF-8, stored as every string of the file is
    bool ParseActions = false;
    bool PlaceFlagHasCharacter = false;
    bool PlaceFlagHasClipActions = false;
    bool PlaceFlagHasClipDepth = false;
    bool PlaceFlagHasColorTransform = false;
    bool PlaceFlagHasMatrix = false;
    bool PlaceFlagHasName = false;
    bool PlaceFlagHasRatio = false;
    bool PlaceFlagMove = false;
    uint16_t Ratio = 0;
    // Bytes after the last field, kept as stored.
    std::vector<uint8_t> TrailingBytes;

protected:
    explicit TSWFPlaceObject2(uint16_t tagID) : TSWFObject(tagID) {}
    // The parts both placement forms share: the flags byte, the fields
    // from CharacterID to ClipDepth, and the clip actions.
    uint8_t FlagsByte() const;
    void SetFlagsByte(uint8_t flags);
    void WriteMiddle(TBitsEngine& engine);
    void ReadMiddle(TBitsEngine& engine);
    void WriteClipActionsPart(TBitsEngine& engine);
    void ReadClipActionsPart(TBitsEngine& engine);
    void MiddleFields(FieldVisitor& v);
    void ReadTrailingBytes(TBitsEngine& engine, uint64_t start);
    void TrailingFields(FieldVisitor& v);

private:
    std::unique_ptr<TSWFMatrix> matrix_;
    std::unique_ptr<TSWFColorTransform> colorTransform_;
    std::unique_ptr<TSWFClipActions> clipActions_;
};

// PlaceObject3 (version 8): what PlaceObject2 places, with a class name,
// filters, a blend mode and bitmap caching, and (version 11) visibility
// and an opaque background.
class TSWFPlaceObject3 : public TSWFPlaceObject2 {
public:
    TSWFPlaceObject3() : TSWFPlaceObject2(tagPlaceObject3) {}
    void Assign(const TBasedSWFObject& source) override;
    // 8, or 11 with visibility or an opaque background, or what the clip
    // actions need.
    uint8_t RequiredVersion() const override;
    void ReadBody(TBitsEngine& engine) override;
    // Refuses (ValueError) filters that do not fit their fields and blend
    // modes the format does not define.
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::string Subject() const override { return "PlaceObject3 (depth " + std::to_string(Depth) + ")"; }

    // The placement fields of a PlaceObject2, taken as they are.
    void AssignPlacement(const TSWFPlaceObject2& placement);

    bool PlaceFlagHasClassName = false;
    bool PlaceFlagHasImage = false;
    bool PlaceFlagHasFilterList = false;
    bool PlaceFlagHasBlendMode = false;
    bool PlaceFlagHasCacheAsBitmap = false;
    bool PlaceFlagHasVisible = false;
    bool PlaceFlagOpaqueBackground = false;
    std::string ClassName;
    std::vector<TSWFFilter> SurfaceFilterList;
    uint8_t BlendMode = 0;
    uint8_t BitmapCache = 0;
    uint8_t Visible = 1;
    TSWFRGBAValue BackgroundColor = 0;
};

}  // namespace marblewick
