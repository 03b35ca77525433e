/*
 * Ties the byte distances stored in branch and block actions to marker objects standing in the
 * action list. PlaceLabels turns stored distances into markers; WriteActionList does the reverse,
 * with each referring field passing through WriteReferringField. A backward marker is written
 * first and its field computes the distance at once, while a forward field writes zero, arms its
 * marker, and the marker fills in the value when its own turn comes. Written, Armed and the
 * positions are state of one write pass, held in the marker and reset at its start. RelinkMarkers
 * repairs the references after a list has been copied.
 */
#include <marblewick/swf/actions/offset_marker.h>

#include <marblewick/platform/errors.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace marblewick {
namespace {

// Sizes other than 4 are written as a word. The casts keep the low bits, so -5 goes out as 0xFFFB
// in a word.
void WriteFieldValue(TBitsEngine& engine, int64_t value, uint8_t size) {
    if (size == 4) {
        engine.WriteDWord(static_cast<uint32_t>(value));
    } else {
        engine.WriteWord(static_cast<uint16_t>(value));
    }
}

// A distance must fit the field: signed for branches, unsigned for sizes.
void CheckFits(int64_t value, uint8_t size, bool isSigned) {
    // Two bytes allow -32768 to 32767 signed, or 0 to 65535 unsigned. The limits are worked out in
    // 64 bits so that a four-byte field does not overflow them.
    const int bits = size * 8;
    const int64_t low = isSigned ? -(int64_t{1} << (bits - 1)) : 0;
    const int64_t high = isSigned ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
    if (value < low || value > high) {
        throw ValueError("a marker lies " + std::to_string(value) + " bytes away, more than a " +
                                    std::to_string(bits) + "-bit " + (isSigned ? "offset" : "size") + " can hold");
    }
}

}  // namespace

void TSWFOffsetMarker::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFOffsetMarker&>(source);
    // Only the description of the marker is taken over here. Written, Armed and the positions
    // belong to a write pass and to the list it ran over.
    Placed = other.Placed;
    Backward = other.Backward;
    LabelName = other.LabelName;
    FieldSize = other.FieldSize;
    Active = other.Active;
}

void TSWFOffsetMarker::WriteBody(TBitsEngine& engine) {
    Placed = true;
    // An inactive marker leaves Written false and records no position; fields that refer to it
    // write their stored number instead.
    if (!Active) return;
    // Flushed before the position is taken, so that bits still held by the engine are counted in
    // it.
    engine.FlushBits(true);
    ByteStream& stream = engine.Stream;
    const int64_t here = static_cast<int64_t>(stream.Position());
    // The field comes later in the list and reads MarkPosition itself, so there is nothing to fill
    // in yet.
    if (Backward) {
        MarkPosition = here;
        Written = true;
        return;
    }
    if (!Armed) {
        // Reached before the action that refers to it; WriteActionList says
        // whether anything refers to it at all.
        StoodAt = here;
        Written = true;
        return;
    }
    int64_t base = BasePosition;
    // A size that follows another block counts from where that block's marker stood, not from the
    // end of its own field. StoodAt holds a position of this pass only once that marker is
    // written.
    if (BaseMarker) {
        if (!BaseMarker->Written) {
            throw ValueError("a Try block marker stands before the marker of the block ahead of it");
        }
        base = BaseMarker->StoodAt;
    }
    // With a two-byte field at 13 the base is 15; a marker reached at 40 gives 25, which is
    // written at 13.
    const int64_t value = here - base;
    CheckFits(value, FieldSize, SignedField);
    stream.Seek(static_cast<uint64_t>(MarkPosition));
    WriteFieldValue(engine, value, FieldSize);
    // Back to the end of the output, or the next action would overwrite the bytes after the field.
    stream.Seek(static_cast<uint64_t>(here));
    // Disarming marks the field as filled in; WriteActionList takes a marker still armed after the
    // pass for one never reached.
    Armed = false;
    StoodAt = here;
    Written = true;
}

// Makes a marker on first use, so the result is never null. Peek is the call for code that must
// cope with there being none.
TSWFOffsetMarker* TSWFMarkerRef::Get() {
    if (!marker_) {
        owned_ = std::make_unique<TSWFOffsetMarker>();
        marker_ = owned_.get();
    }
    return marker_;
}

std::unique_ptr<TSWFOffsetMarker> TSWFMarkerRef::Release() {
    // An empty reference gets a marker first, so Release fails only when the marker is owned
    // elsewhere.
    Get();
    if (!owned_) throw UsageError("the marker already stands in a list");
    // Ownership moves out but marker_ keeps its value, so the reference still points at the marker
    // in its new home. A second Release then finds owned_ empty and throws.
    return std::move(owned_);
}

// Points at a marker owned by someone else, usually a list, after deleting one held here. That
// owner must keep the marker alive while the reference is used.
void TSWFMarkerRef::Refer(TSWFOffsetMarker* marker) {
    owned_.reset();
    marker_ = marker;
}

void TSWFMarkerRef::Adopt(std::unique_ptr<TSWFOffsetMarker> marker) {
    owned_ = std::move(marker);
    marker_ = owned_.get();
}

TSWFOffsetMarker& InsertMarker(TSWFActionList& list, size_t index, TSWFMarkerRef& ref, bool backward) {
    // Checked before Release, so a bad index leaves the marker with its reference. An index equal
    // to the size appends.
    if (index > list.size()) throw UsageError("a marker index past the end of the list");
    std::unique_ptr<TSWFOffsetMarker> marker = ref.Release();
    // Taken before the move; the pointer changes hands but the marker stays at its address, so the
    // reference remains good.
    TSWFOffsetMarker& placed = *marker;
    placed.Placed = true;
    placed.Backward = backward;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(marker));
    return placed;
}

namespace {

void WriteReferringValue(TBitsEngine& body, int64_t startPosition, bool useStored, int32_t stored,
                         TSWFOffsetMarker* marker, bool signedField, const TSWFOffsetMarker* baseMarker) {
    // The stored number goes out as its low 16 bits, without a range check.
    if (useStored || !marker || !marker->Active) {
        WriteFieldValue(body, stored, 2);
        return;
    }
    body.FlushBits(true);
    marker->FieldSize = 2;
    marker->SignedField = signedField;
    // The body has a stream of its own, so its position counts from the start of the body; 3
    // covers the action code and the 16-bit length ahead of it. A record starting at 100 with
    // nothing yet in its body has its field at 103 and its base at 105.
    marker->FieldPosition = startPosition + 3 + static_cast<int64_t>(body.Stream.Position());
    marker->BasePosition = marker->FieldPosition + marker->FieldSize;
    marker->BaseMarker = baseMarker;
    if (marker->Backward) {
        if (!marker->Written) {
            throw ValueError(
                "a backward marker is not written before the action that refers to it: it stands after it or in "
                "no list");
        }
        // A marker at 90 and a base of 105 give -15. An unsigned field refuses that in CheckFits.
        const int64_t value = marker->MarkPosition - marker->BasePosition;
        CheckFits(value, marker->FieldSize, signedField);
        WriteFieldValue(body, value, marker->FieldSize);
        return;
    }
    // A marker remembers one field position, so a second field would replace the first, which
    // would then keep its zero.
    if (marker->Armed) throw ValueError("a forward marker serves two fields; each needs its own");
    if (marker->Written) {
        throw ValueError("a forward marker stands before the action that refers to it");
    }
    marker->Armed = true;
    marker->MarkPosition = marker->FieldPosition;
    // The zero holds the place, so later positions are already right when the marker overwrites
    // it.
    WriteFieldValue(body, 0, marker->FieldSize);
}

}  // namespace

void WriteReferringField(TBitsEngine& body, const char* field, int64_t startPosition, bool useStored, int32_t stored,
                         TSWFOffsetMarker* marker, bool signedField, const TSWFOffsetMarker* baseMarker) {
    try {
        WriteReferringValue(body, startPosition, useStored, stored, marker, signedField, baseMarker);
    } catch (const Error&) {
        RethrowWithin(field);
    }
}

void WriteActionList(TBitsEngine& engine, TSWFActionList& list) {
    // What an error calls an entry: its place in the list and its name.
    const auto entryName = [&list](size_t index) {
        return "action " + std::to_string(index) + " (" + ActionName(list[index]->ActionCode) + ")";
    };
    // Reset the state of the pass, and learn which forward markers some field
    // is going to use, and which field of which action uses each.
    std::unordered_map<const TSWFOffsetMarker*, std::string> usedBy;
    // Markers are reached through the fields as well as through the list, because one that stands
    // in no list must also lose the state of an earlier pass. When two fields share a marker,
    // emplace keeps the first as its user.
    for (size_t i = 0; i < list.size(); ++i) {
        TSWFAction& action = *list[i];
        if (action.ActionCode == actionOffsetMarker) {
            auto& marker = static_cast<TSWFOffsetMarker&>(action);
            marker.Written = marker.Armed = false;
        }
        for (const TSWFMarkerField& field : action.MarkerFields()) {
            TSWFOffsetMarker* marker = field.Ref->Peek();
            if (!marker) continue;
            marker->Written = marker->Armed = false;
            if (!field.UseStored && marker->Active) usedBy.emplace(marker, entryName(i) + ": " + field.NumberKey);
        }
    }
    for (size_t i = 0; i < list.size(); ++i) {
        TSWFAction& action = *list[i];
        if (action.ActionCode == actionOffsetMarker) {
            const auto& marker = static_cast<const TSWFOffsetMarker&>(action);
            const auto user = usedBy.find(&marker);
            // Arming happens when the referring action is written, so a marker in use but unarmed
            // at its own turn stands too early. Markers that no active field uses pass through.
            if (marker.Active && !marker.Backward && user != usedBy.end() && !marker.Armed) {
                throw ValueError(user->second + ": its forward marker stands at " + std::to_string(i) +
                                 ", before the action that refers to it");
            }
        }
        try {
            action.WriteAction(engine);
        } catch (const Error&) {
            // A forward marker fails for the field that refers to it.
            if (action.ActionCode == actionOffsetMarker) {
                const auto user = usedBy.find(static_cast<const TSWFOffsetMarker*>(&action));
                if (user != usedBy.end()) RethrowWithin(user->second);
            }
            RethrowWithin(entryName(i));
        }
    }
    // Catches fields whose zero was never replaced; this can be known only once the whole list is
    // written.
    for (const auto& [marker, user] : usedBy) {
        if (marker->Armed) {
            throw ValueError(user + ": its forward marker is never reached: it stands in no list (or another list)");
        }
    }
}

void PlaceLabels(TSWFActionList& list, size_t first) {
    const size_t count = list.size();
    if (first >= count) return;
    // Byte position of every action from `first` on, and the positions at
    // which a record that is not a marker starts: the only places a branch
    // or block can end, besides the end of the list.
    std::vector<int64_t> start(count, 0);
    std::vector<int64_t> boundaries;
    int64_t total = 0;
    for (size_t i = first; i < count; ++i) {
        start[i] = total;
        // Pushed in ascending order, which the binary search below relies on.
        if (list[i]->ActionCode != actionOffsetMarker) boundaries.push_back(total);
        total += RecordSize(*list[i]);
    }
    const auto isBoundary = [&](int64_t at) {
        return at == total || std::binary_search(boundaries.begin(), boundaries.end(), at);
    };

    struct Label {
        int64_t at;
        size_t order;
        std::unique_ptr<TSWFOffsetMarker> marker;
    };
    std::vector<Label> labels;
    int counter = 0;
    for (size_t i = first; i < count; ++i) {
        TSWFAction& action = *list[i];
        const int64_t end = start[i] + RecordSize(action);
        for (const TSWFMarkerField& field : action.MarkerFields()) {
            TSWFOffsetMarker* marker = field.Ref->Get();
            // A reference that does not own its marker was placed earlier or linked by hand, and
            // its label must stay as it is.
            if (!field.Ref->OwnsMarker()) continue;  // already stands somewhere
            // The stored number remains what is written until the marker is made active.
            marker->Active = false;
            marker->Backward = field.Target < 0;
            if (field.Target == 0) continue;
            // Distances count from the end of the record: one at 10 with 5 bytes ends at 15, and a
            // Target of -15 leads to 0.
            const int64_t at = end + field.Target;
            // A target outside the range or inside a record gets no place in the list. The marker
            // stays with its reference and its name carries the stored number.
            if (at < 0 || at > total || !isBoundary(at)) {
                marker->LabelName = "Error Size offset: " + std::to_string(field.Stored);
                marker->Placed = false;
                continue;
            }
            marker->LabelName = "label " + std::to_string(++counter);
            marker->Placed = true;
            labels.push_back({at, labels.size(), field.Ref->Release()});
        }
    }
    if (labels.empty()) return;
    // The sort is not stable by itself, so order settles ties and labels at one position keep the
    // order in which they were numbered.
    std::sort(labels.begin(), labels.end(),
              [](const Label& a, const Label& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });

    // One pass rebuilds the list with the labels in place.
    TSWFActionList rebuilt;
    rebuilt.reserve(count + labels.size());
    for (size_t i = 0; i < first; ++i) rebuilt.push_back(std::move(list[i]));
    size_t next = 0;
    for (size_t i = first; i < count; ++i) {
        // Labels go directly before a record, behind any markers already standing there. Those
        // left after the loop belong at the end of the list.
        if (list[i]->ActionCode != actionOffsetMarker) {
            while (next < labels.size() && labels[next].at == start[i]) rebuilt.push_back(std::move(labels[next++].marker));
        }
        rebuilt.push_back(std::move(list[i]));
    }
    while (next < labels.size()) rebuilt.push_back(std::move(labels[next++].marker));
    list = std::move(rebuilt);
}

// Expects target to hold, from first on, copies of the source actions in the same order, so that
// source entry i matches target entry first + i.
void RelinkMarkers(const TSWFActionList& source, TSWFActionList& target, size_t first) {
    std::unordered_map<const TSWFAction*, size_t> indexOf;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i]->ActionCode == actionOffsetMarker) indexOf.emplace(source[i].get(), i);
    }
    for (size_t j = 0; j < source.size() && first + j < target.size(); ++j) {
        const auto from = source[j]->MarkerFields();
        if (from.empty()) continue;
        const auto to = target[first + j]->MarkerFields();
        for (size_t k = 0; k < from.size() && k < to.size(); ++k) {
            const TSWFOffsetMarker* marker = from[k].Ref->Peek();
            if (!marker) continue;
            const auto found = indexOf.find(marker);
            if (found != indexOf.end()) {
                // The marker stands in the source list, so its counterpart is found by index: with
                // first 4, a marker at source 2 becomes target entry 6.
                to[k].Ref->Refer(static_cast<TSWFOffsetMarker*>(target[first + found->second].get()));
            } else {
                // The marker stands outside the source list, so the target action gets a copy of
                // its own and does not depend on the life of the source.
                auto copy = std::make_unique<TSWFOffsetMarker>();
                copy->Assign(*marker);
                to[k].Ref->Adopt(std::move(copy));
            }
        }
    }
}

}  // namespace marblewick
