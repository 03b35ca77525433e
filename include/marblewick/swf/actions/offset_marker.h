// Offset markers: positions in an action list that branch and block actions
// refer to instead of numbers. Writing computes the numbers from where the
// referring field and the marker land in the stream; reading inserts
// labelled markers where stored branches and blocks end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <marblewick/swf/actions/action_record.h>

namespace marblewick {

class TSWFOffsetMarker : public TSWFAction {
public:
    static constexpr uint8_t kCode = actionOffsetMarker;
    TSWFOffsetMarker() : TSWFAction(actionOffsetMarker) {}
    void Assign(const TSWFAction& source) override;
    // The patch step of the writing pass: a backward marker notes where it
    // stands; a forward marker writes the distance into its field.
    void WriteBody(TBitsEngine& engine) override;

    bool Placed = false;    // stands in an action list, which owns it
    bool Backward = true;   // stands before the action that refers to it
    bool Active = true;     // takes part in writing; labels made by reading do not
    std::string LabelName;  // "label N", or the error text of a target that is no record boundary
    int64_t FieldPosition = 0;
    uint8_t FieldSize = 2;  // bytes of the referring field: 2 or 4
    int64_t MarkPosition = 0;

    // State of one writing pass (reset by WriteActionList).
    bool Written = false;         // the list has reached the marker
    bool Armed = false;           // forward: a field waits for the patch
    bool SignedField = true;      // the field is a branch offset, not a size
    int64_t StoodAt = 0;          // forward: where the marker stood
    // Forward: the patch writes the distance from BasePosition, or from
    // where BaseMarker stood (a Try's catch and finally blocks follow the
    // block before them).
    int64_t BasePosition = 0;
    const TSWFOffsetMarker* BaseMarker = nullptr;  // not owned
};

// The marker reference of a referring field: empty until Get creates a
// marker, which the reference owns until it is placed in a list.
class TSWFMarkerRef {
public:
    TSWFMarkerRef() = default;
    TSWFMarkerRef(const TSWFMarkerRef&) = delete;
    TSWFMarkerRef& operator=(const TSWFMarkerRef&) = delete;

    // The marker, created with the defaults on first use.
    TSWFOffsetMarker* Get();
    TSWFOffsetMarker* Peek() const { return marker_; }
    // Hands the marker (created if need be) to a list: the caller inserts it.
    std::unique_ptr<TSWFOffsetMarker> Release();
    // Refers to a marker that a list owns (or to none).
    void Refer(TSWFOffsetMarker* marker);
    // Owns a marker that stands in no list.
    void Adopt(std::unique_ptr<TSWFOffsetMarker> marker);
    // True while the reference still owns its marker (it stands in no list).
    bool OwnsMarker() const { return owned_ != nullptr; }

private:
    TSWFOffsetMarker* marker_ = nullptr;  // owned through owned_ until placed, else the list's
    std::unique_ptr<TSWFOffsetMarker> owned_;
};

// Inserts the marker of ref into list at index (index == size appends),
// placed, standing before (backward) or after the referring action.
TSWFOffsetMarker& InsertMarker(TSWFActionList& list, size_t index, TSWFMarkerRef& ref, bool backward);

// Writes a referring field (UI16) at the current position of the scratch
// body engine of an action whose record began at startPosition: the stored
// number when useStored is set or no active marker is there; otherwise the
// distance from the end of the field (or from where baseMarker stood) to a
// backward marker, or a placeholder that the forward marker patches. Throws
// ValueError for a backward marker not yet written, a forward
// marker already written or already serving a field, and a distance the
// field cannot hold, naming the field ("BranchOffset").
void WriteReferringField(TBitsEngine& body, const char* field, int64_t startPosition, bool useStored, int32_t stored,
                         TSWFOffsetMarker* marker, bool signedField, const TSWFOffsetMarker* baseMarker = nullptr);

// Writes a list in order, as one writing pass: markers are reset first, and
// a forward marker that stands before its action, or that the list never
// reaches (it stands in no list), is an error (ValueError). An error names
// the action by its place in the list and its name, and the field.
void WriteActionList(TBitsEngine& engine, TSWFActionList& list);

// The label pass of reading, over the actions of list from index `first` on:
// each branch and block that a stored number points past gets an inactive
// marker, labelled "label N", placed where it points. A target that is not
// a record boundary of the list gives the marker the label "Error Size
// offset: " and the number, and leaves it with its action. Near-linear in
// the number of actions.
void PlaceLabels(TSWFActionList& list, size_t first);

// After a copy of source was appended to target from index `first` on: the
// copies refer to the copies of the markers they referred to; a marker that
// stood in no list is copied for the copy to own.
void RelinkMarkers(const TSWFActionList& source, TSWFActionList& target, size_t first);

}  // namespace marblewick
