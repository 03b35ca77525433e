/*
 * Reads, writes, copies and exposes as named fields the SWF tags that place a character on the
 * display list, in three successively richer forms. The first form has a fixed layout, while the
 * second and third begin with flags that decide which optional parts follow, so reading sets the
 * flags before anything else and writing derives the same bytes from them. The third form inherits
 * the middle part, the clip actions and the trailing bytes from the second and puts its own fields
 * between them. Readers and writers must visit the parts in the same order, as the body holds no
 * field names. The Fields methods serve both directions: they show the current values and, when
 * the visitor is building, take new ones.
 */
#include <marblewick/swf/tags/place_object.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include <marblewick/swf/actions/action_fields.h>
#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/script/script_fields.h>
#include <marblewick/swf/actions/offset_marker.h>

namespace marblewick {

// Event bit 0 goes out first and lands in the top bit of the first byte, which is the order
// ReadClipEventFlags undoes. Below version 6 the field is two bytes and bits 16 to 18 are dropped
// without an error, so WriteClipActionsPart refuses such events before it gets here.
void WriteClipEventFlags(TBitsEngine& engine, TSWFClipEvents events, uint8_t version) {
    for (int bit = 0; bit < 16; ++bit) engine.WriteBit((events >> bit) & 1u);
    if (version >= 6) {
        // Five zero bits pad the third byte, so that events 16, 17 and 18 land on 0x04, 0x02 and
        // 0x01, where the reader tests for them. Together with the zero byte below, the field
        // fills 32 bits and the stream stays on a byte boundary.
        engine.WriteBits(0, 5);
        for (int bit = 16; bit < 19; ++bit) engine.WriteBit((events >> bit) & 1u);
        engine.WriteByte(0);
    }
}

// Takes two bytes below version 6 and four from version 6 on. The version must be the one the data
// was written for, or every later read is out of step.
TSWFClipEvents ReadClipEventFlags(TBitsEngine& engine, uint8_t version) {
    TSWFClipEvents events = 0;
    const uint8_t first = engine.ReadByte();
    const uint8_t second = engine.ReadByte();
    // Each byte holds its lowest event in its top bit, so the masks run downwards while the event
    // numbers run upwards. For example, 0x40 in the second byte is bit 1 of that byte and becomes
    // event bit 9.
    for (int bit = 0; bit < 8; ++bit) {
        if (first & (0x80 >> bit)) events |= 1u << bit;
        if (second & (0x80 >> bit)) events |= 1u << (bit + 8);
    }
    if (version >= 6) {
        const uint8_t third = engine.ReadByte();
        // The fourth byte carries no event known here, but it has to be consumed so that the next
        // read starts after the field.
        engine.ReadByte();
        if (third & 0x04) events |= ClipEventConstruct;
        if (third & 0x02) events |= ClipEventKeyPress;
        if (third & 0x01) events |= ClipEventDragOut;
    }
    return events;
}

// --- clip actions ------------------------------------------------------------------

void TSWFClipActionRecord::SetKeyCode(uint8_t code) {
    KeyCode = code;
    if (code != 0) {
        EventFlags |= ClipEventKeyPress;
    } else {
        EventFlags &= ~static_cast<uint32_t>(ClipEventKeyPress);
    }
}

void TSWFClipActionRecord::Assign(const TSWFClipActionRecord& source) {
    SetKeyCode(source.KeyCode);
    // The flags are copied after the key code because SetKeyCode changes the key press bit. In
    // this order the copy ends with exactly the flags of the source, even where its code is 0 and
    // its key press bit is set.
    EventFlags = source.EventFlags;
    CopyActionList(source.Actions, Actions);
    EndAction = source.EndAction;
    TrailingBytes = source.TrailingBytes;
}

// Builds a record, adds its events to those of the clip and returns it for the caller to fill with
// actions. The record is held by pointer, so the returned reference stays valid when later records
// make the vector grow.
TSWFClipActionRecord& TSWFClipActions::AddRecord(TSWFClipEvents flags, uint8_t keyCode) {
    auto record = std::make_unique<TSWFClipActionRecord>();
    record->EventFlags = flags;
    record->SetKeyCode(keyCode);
    // The events of the whole clip also include a key press that the key
    // code brings in, or the player would not listen for it.
    AllEventFlags |= flags | record->EventFlags;
    ClipActionRecords.push_back(std::move(record));
    return *ClipActionRecords.back();
}

void TSWFClipActions::Assign(const TSWFClipActions& source) {
    AllEventFlags = source.AllEventFlags;
    EndFlagSize = source.EndFlagSize;
    for (const auto& record : source.ClipActionRecords) {
        AddRecord(record->EventFlags, record->KeyCode).Assign(*record);
    }
}

// --- PlaceObject -------------------------------------------------------------------

void TSWFPlaceObject::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    // A source of another type makes this cast throw std::bad_cast, by which time the base part
    // has already been assigned.
    const auto& other = dynamic_cast<const TSWFPlaceObject&>(source);
    CharacterID = other.CharacterID;
    Depth = other.Depth;
    Matrix.Assign(other.Matrix);
    HasColorTransform = other.HasColorTransform;
    ColorTransform.FromRec(other.ColorTransform.ToRec());
}

// Nothing in this body states whether a color transform follows; that is worked out from the space
// left. BodySize must therefore be set before the call.
void TSWFPlaceObject::ReadBody(TBitsEngine& engine) {
    const uint64_t start = engine.Stream.Position();
    CharacterID = engine.ReadWord();
    Depth = engine.ReadWord();
    Matrix.FromRec(engine.ReadMatrix());
    // Bytes left after the matrix mean a color transform. With a BodySize of 12, two words and a
    // matrix of 8 bytes use everything and there is none; with a BodySize of 15, the 3 bytes left
    // hold one.
    HasColorTransform = engine.Stream.Position() - start < BodySize;
    if (HasColorTransform) ColorTransform.FromRec(engine.ReadColorTransform(false));
}

void TSWFPlaceObject::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(CharacterID);
    engine.WriteWord(Depth);
    engine.WriteMatrix(Matrix.ToRec());
    if (HasColorTransform) {
        TSWFColorTransformRec rec = ColorTransform.ToRec();
        // ReadBody reads the transform without alpha terms, so they are switched off here whatever
        // the object holds. The change is made to the copy, and the object keeps its own setting.
        rec.HasAlpha = false;
        engine.WriteColorTransform(rec);
    }
}

void TSWFPlaceObject::Fields(FieldVisitor& v) {
    Field(v, "CharacterID", CharacterID);
    Field(v, "Depth", Depth);
    v.Object("Matrix", [this](FieldVisitor& m) { VisitMatrix(m, Matrix); });
    if (v.Has("ColorTransform", HasColorTransform)) {
        v.Object("ColorTransform", [this](FieldVisitor& c) { VisitColorTransform(c, ColorTransform); });
    }
}

// --- PlaceObject2 -------------------------------------------------------------------

TSWFMatrix& TSWFPlaceObject2::GetMatrix() {
    if (!matrix_) matrix_ = std::make_unique<TSWFMatrix>();
    PlaceFlagHasMatrix = true;
    return *matrix_;
}

TSWFColorTransform& TSWFPlaceObject2::GetColorTransform() {
    if (!colorTransform_) {
        colorTransform_ = std::make_unique<TSWFColorTransform>();
        // This form stores its transforms with alpha, so a new one starts out that way.
        colorTransform_->HasAlpha = true;
    }
    PlaceFlagHasColorTransform = true;
    return *colorTransform_;
}

TSWFClipActions& TSWFPlaceObject2::GetClipActions() {
    if (!clipActions_) {
        clipActions_ = std::make_unique<TSWFClipActions>();
        PlaceFlagHasClipActions = true;
    }
    return *clipActions_;
}

// An empty name counts as no name: the flag goes off and WriteMiddle leaves the field out.
void TSWFPlaceObject2::SetName(const std::string& name) {
    Name = name;
    PlaceFlagHasName = !name.empty();
}

// Joins the events of the whole clip with those of each record, since a record can be edited
// directly without its events reaching AllEventFlags. The version checks need both, because both
// are written.
TSWFClipEvents TSWFPlaceObject2::UsedEvents() const {
    if (!PlaceFlagHasClipActions || !clipActions_) return 0;
    TSWFClipEvents events = clipActions_->AllEventFlags;
    for (const auto& record : clipActions_->ClipActionRecords) events |= record->EventFlags;
    return events;
}

// Without clip actions the tag needs version 3. With them it needs 5, or 6 once an event above bit
// 15 is used: a Press handler at bit 13 gives 5, and a DragOut handler at bit 18 gives 6.
uint8_t TSWFPlaceObject2::RequiredVersion() const {
    if (!PlaceFlagHasClipActions) return 3;
    // The events past the first sixteen have flags only in the 32-bit form.
    return (UsedEvents() & ~TSWFClipEvents{0xFFFF}) ? 6 : 5;
}

uint8_t TSWFPlaceObject2::FlagsByte() const {
    uint8_t flags = 0;
    // Each step shifts the earlier flags up, so the first in the list ends in bit 7 and the last
    // in bit 0. A tag with just a matrix and a character gives 0x06. The order must match the
    // masks in SetFlagsByte.
    for (bool flag : {PlaceFlagHasClipActions, PlaceFlagHasClipDepth, PlaceFlagHasName, PlaceFlagHasRatio,
                      PlaceFlagHasColorTransform, PlaceFlagHasMatrix, PlaceFlagHasCharacter, PlaceFlagMove}) {
        flags = static_cast<uint8_t>(flags << 1 | (flag ? 1 : 0));
    }
    return flags;
}

void TSWFPlaceObject2::SetFlagsByte(uint8_t flags) {
    PlaceFlagHasClipActions = flags & 0x80;
    PlaceFlagHasClipDepth = flags & 0x40;
    PlaceFlagHasName = flags & 0x20;
    PlaceFlagHasRatio = flags & 0x10;
    PlaceFlagHasColorTransform = flags & 0x08;
    PlaceFlagHasMatrix = flags & 0x04;
    PlaceFlagHasCharacter = flags & 0x02;
    PlaceFlagMove = flags & 0x01;
}

// Writes the optional fields that the second and third forms share, in the order ReadMiddle
// expects. A flag set by hand with no matrix or transform behind it still gives a valid field, as
// the getters create a default one.
void TSWFPlaceObject2::WriteMiddle(TBitsEngine& engine) {
    if (PlaceFlagHasCharacter) engine.WriteWord(CharacterID);
    if (PlaceFlagHasMatrix) engine.WriteMatrix(GetMatrix().ToRec());
    if (PlaceFlagHasColorTransform) {
        // The tag only carries transforms with alpha: the alpha terms are
        // written even when a caller switched them off.
        TSWFColorTransformRec rec = GetColorTransform().ToRec();
        rec.HasAlpha = true;
        engine.WriteColorTransform(rec);
    }
    if (PlaceFlagHasRatio) engine.WriteWord(Ratio);
    if (PlaceFlagHasName) engine.WriteString(Name, "PlaceObject2 Name");
    if (PlaceFlagHasClipDepth) engine.WriteWord(ClipDepth);
}

// Writes a zero word, the events of the whole clip, the records and then the end marker. The
// version comes from the engine and sets the width of each flags field, so the events are checked
// against it before the first byte of this part.
void TSWFPlaceObject2::WriteClipActionsPart(TBitsEngine& engine) {
    if (!PlaceFlagHasClipActions) return;
    const uint8_t version = engine.SWFVersion;
    if (version < 6 && (UsedEvents() & ~TSWFClipEvents{0xFFFF})) {
        throw ValueError(Subject() + ": ClipEventFlags hold Construct, KeyPress or DragOut, which a version-" +
                         std::to_string(version) + " file cannot state (they need version 6)");
    }
    TSWFClipActions& actions = GetClipActions();
    engine.WriteWord(0);
    WriteClipEventFlags(engine, actions.AllEventFlags, version);
    for (size_t i = 0; i < actions.ClipActionRecords.size(); ++i) {
        const auto& record = actions.ClipActionRecords[i];
        // Flags of 0 read as the end of the records: every record after
        // would be lost.
        if (record->EventFlags == 0) {
            throw ValueError(Subject() + ": ClipActionRecords[" + std::to_string(i) +
                             "] has no events, which would end the records");
        }
        WriteClipEventFlags(engine, record->EventFlags, version);
        ByteStream& stream = engine.Stream;
        const uint64_t sizeAt = stream.Position();
        // The size is not known until the actions are written, so a zero holds its place and is
        // overwritten below.
        engine.WriteDWord(0);
        if (record->EventFlags & ClipEventKeyPress) engine.WriteByte(record->KeyCode);
        WriteActionList(engine, record->Actions);
        if (record->EndAction) engine.WriteByte(0);
        engine.WriteBytes(record->TrailingBytes.data(), static_cast<int64_t>(record->TrailingBytes.size()));
        const uint64_t end = stream.Position();
        stream.Seek(sizeAt);
        // The size counts what follows its own four bytes, including the key code. A key code, 10
        // bytes of actions and an end byte give 12. The seek after it returns to the end of the
        // record, without which the next record would overwrite this one.
        engine.WriteDWord(static_cast<uint32_t>(end - sizeAt - 4));
        stream.Seek(end);
    }
    // With no stored size the end marker is as wide as a flags field, 4 or 2 bytes. A stored size,
    // 0 included, repeats what the reader found, so that an unusual ending survives being read and
    // written again.
    const uint8_t end = actions.EndFlagSize.value_or(version >= 6 ? 4 : 2);
    for (uint8_t i = 0; i < end; ++i) engine.WriteByte(0);
}

void TSWFPlaceObject2::WriteBody(TBitsEngine& engine) {
    engine.WriteByte(FlagsByte());
    engine.WriteWord(Depth);
    WriteMiddle(engine);
    WriteClipActionsPart(engine);
    engine.WriteBytes(TrailingBytes.data(), static_cast<int64_t>(TrailingBytes.size()));
}

void TSWFPlaceObject2::ReadMiddle(TBitsEngine& engine) {
    if (PlaceFlagHasCharacter) SetCharacterID(engine.ReadWord());
    if (PlaceFlagHasMatrix) GetMatrix().FromRec(engine.ReadMatrix());
    if (PlaceFlagHasColorTransform) GetColorTransform().FromRec(engine.ReadColorTransform(true));
    if (PlaceFlagHasRatio) SetRatio(engine.ReadWord());
    if (PlaceFlagHasName) SetName(engine.ReadString());
    if (PlaceFlagHasClipDepth) SetClipDepth(engine.ReadWord());
}

// Replaces any earlier clip actions with those in the stream. It relies on SetFlagsByte having
// run, and on the stream ending where the body ends, because the remaining length is used to
// recognize some endings.
void TSWFPlaceObject2::ReadClipActionsPart(TBitsEngine& engine) {
    if (!PlaceFlagHasClipActions) return;
    ByteStream& stream = engine.Stream;
    PlaceFlagHasClipActions = false;  // GetClipActions sets it when it creates them
    clipActions_.reset();
    TSWFClipActions& actions = GetClipActions();
    engine.ReadWord();
    actions.AllEventFlags = ReadClipEventFlags(engine, engine.SWFVersion);
    // Every record takes at least its flags and size, so the loop ends
    // with the body.
    const uint8_t endSize = engine.SWFVersion >= 6 ? 4 : 2;
    for (;;) {
        // The records may end with the body, or with a short marker in a
        // later file, as some writers leave them.
        if (stream.Remaining() == 0) {
            // A stored 0 differs from an empty value: it tells the writer to add no marker, while
            // an empty one gives the default width.
            actions.EndFlagSize = 0;
            break;
        }
        // Two bytes cannot hold a version 6 flags field, so this case is taken before the normal
        // read. Two zero bytes are accepted as a short marker, and other values are an error.
        if (endSize == 4 && stream.Remaining() == 2) {
            if (engine.ReadWord() != 0) throw FormatError("clip action records end in a partial event flags field");
            actions.EndFlagSize = 2;
            break;
        }
        const TSWFClipEvents events = ReadClipEventFlags(engine, engine.SWFVersion);
        // A full-width marker has just been consumed. EndFlagSize stays empty, since this is the
        // width the writer picks by itself.
        if (events == 0) break;
        auto record = std::make_unique<TSWFClipActionRecord>();
        record->EventFlags = events;
        uint32_t size = engine.ReadDWord();
        if (events & ClipEventKeyPress) {
            record->SetKeyCode(engine.ReadByte());
            // The stored size includes the key code just read. The test for 0 keeps the unsigned
            // value from wrapping round to a huge number.
            size = size > 0 ? size - 1 : 0;
        }
        // Checked before the buffer is allocated, so that a corrupt size cannot ask for up to 4
        // GB.
        if (size > stream.Remaining()) {
            throw FormatError("a clip action record of " + std::to_string(size) +
                              " bytes runs past the end of the body");
        }
        std::vector<uint8_t> bytes(size);
        stream.ReadExact(bytes.data(), bytes.size());
        if (ParseActions) {
            // The handler is read within its own bytes; an end byte
            // among them ends its list.
            if (!bytes.empty()) {
                ReadView view(bytes);
                TBitsEngine actionEngine(view, engine.SWFVersion);
                record->EndAction = ReadActionList(actionEngine, record->Actions, size);
                // Bytes left in the handler after its list are kept and written back after the end
                // byte, so the record does not lose them.
                record->TrailingBytes.resize(static_cast<size_t>(view.Remaining()));
                if (!record->TrailingBytes.empty()) {
                    view.ReadExact(record->TrailingBytes.data(), record->TrailingBytes.size());
                }
            }
        } else {
            // With parsing off, the whole handler becomes a single action of raw bytes. An end
            // byte among them stays part of that data.
            auto raw = std::make_unique<TSWFActionByteCode>();
            raw->SetData(std::move(bytes));
            record->Actions.push_back(std::move(raw));
        }
        actions.ClipActionRecords.push_back(std::move(record));
    }
}

void TSWFPlaceObject2::ReadBody(TBitsEngine& engine) {
    ByteStream& stream = engine.Stream;
    // Taken before the flags byte, because ReadTrailingBytes measures the used length against the
    // size of the whole body.
    const uint64_t start = stream.Position();
    SetFlagsByte(engine.ReadByte());
    Depth = engine.ReadWord();
    ReadMiddle(engine);
    ReadClipActionsPart(engine);
    ReadTrailingBytes(engine, start);
}

// Keeps whatever the body holds beyond its known fields, so that writing the tag again does not
// drop it. With a BodySize of 20 and 17 bytes used, 3 bytes are kept. Must come last in a read.
void TSWFPlaceObject2::ReadTrailingBytes(TBitsEngine& engine, uint64_t start) {
    TrailingBytes.clear();
    const uint64_t used = engine.Stream.Position() - start;
    // Besides covering the usual case of nothing left, this stops the unsigned subtraction below
    // from wrapping when more than BodySize was read.
    if (used >= BodySize) return;
    TrailingBytes.resize(BodySize - used);
    engine.Stream.ReadExact(TrailingBytes.data(), TrailingBytes.size());
}

void TSWFPlaceObject2::TrailingFields(FieldVisitor& v) {
    if (v.Present("TrailingBytes", !TrailingBytes.empty())) {
        v.Bytes("TrailingBytes", TrailingBytes);
    } else if (v.Building()) {
        TrailingBytes.clear();
    }
}

// Copies a field together with its flag, or just clears the flag when the source lacks the field.
// The old value then stays in the object but is not written.
void TSWFPlaceObject2::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFPlaceObject2&>(source);
    Depth = other.Depth;
    if (other.PlaceFlagHasCharacter) SetCharacterID(other.CharacterID); else PlaceFlagHasCharacter = false;
    if (other.PlaceFlagHasClipDepth) SetClipDepth(other.ClipDepth); else PlaceFlagHasClipDepth = false;
    if (other.PlaceFlagHasRatio) SetRatio(other.Ratio); else PlaceFlagHasRatio = false;
    if (other.PlaceFlagHasName) SetName(other.Name); else PlaceFlagHasName = false;
    // The flag can be set without a matrix behind it, so the pointer is tested too. The getter of
    // the source is not an option, as it would create a matrix in an object that is const here.
    if (other.PlaceFlagHasMatrix && other.matrix_) {
        GetMatrix().Assign(*other.matrix_);
    } else {
        PlaceFlagHasMatrix = false;
    }
    PlaceFlagMove = other.PlaceFlagMove;
    if (other.PlaceFlagHasColorTransform && other.colorTransform_) {
        GetColorTransform().FromRec(other.colorTransform_->ToRec());
    } else {
        PlaceFlagHasColorTransform = false;
    }
    if (other.PlaceFlagHasClipActions && other.clipActions_) GetClipActions().Assign(*other.clipActions_);
    TrailingBytes = other.TrailingBytes;
}

namespace {

// The position of a name is its event bit number, and ClipEventFields uses that in both
// directions: position 9 stands for 1 << 9. Reordering the names would change the meaning of
// stored field data, and a new name also needs a higher loop limit there.
const char* const kClipEventNames[] = {
    "ClipEventKeyUp",      "ClipEventKeyDown",       "ClipEventMouseUp",   "ClipEventMouseDown",
    "ClipEventMouseMove",  "ClipEventUnload",        "ClipEventEnterFrame", "ClipEventLoad",
    "ClipEventDragOver",   "ClipEventRollOut",       "ClipEventRollOver",  "ClipEventReleaseOutside",
    "ClipEventRelease",    "ClipEventPress",         "ClipEventInitialize", "ClipEventData",
    "ClipEventConstruct",  "ClipEventKeyPress",      "ClipEventDragOut"};

// Clip event flags as the names of the events set.
void ClipEventFields(FieldVisitor& v, const char* name, TSWFClipEvents& events) {
    std::vector<std::string> set;
    for (int bit = 0; bit < 19; ++bit) {
        if (events & (1u << bit)) set.push_back(kClipEventNames[bit]);
    }
    v.Texts(name, set);
    if (!v.Building()) return;
    // The names replace the old events rather than adding to them. An empty list gives 0, a
    // repeated name has no further effect, and an unknown one is an error.
    events = 0;
    for (const auto& event : set) {
        const auto found = std::find(std::begin(kClipEventNames), std::end(kClipEventNames), event);
        if (found == std::end(kClipEventNames)) throw FieldError(name, "'" + event + "' is no clip event");
        events |= 1u << (found - std::begin(kClipEventNames));
    }
}

}  // namespace

void TSWFClipActions::Fields(FieldVisitor& v) {
    ClipEventFields(v, "AllEventFlags", AllEventFlags);
    v.List(
        "ClipActionRecords", ClipActionRecords.size(),
        [this](size_t n) {
            // When building, the list takes the new length first: surplus records are dropped, and
            // new places start as null pointers. They are filled here because the item callback
            // dereferences its record without a test.
            ClipActionRecords.resize(n);
            for (auto& record : ClipActionRecords) {
                if (!record) record = std::make_unique<TSWFClipActionRecord>();
            }
        },
        [this](FieldVisitor& r, size_t i) {
            TSWFClipActionRecord& record = *ClipActionRecords[i];
            ClipEventFields(r, "EventFlags", record.EventFlags);
            // Depends on the flags having been visited just before, since they decide whether a
            // key code exists. The code is set directly and not through SetKeyCode, so it leaves
            // the events as given.
            if (record.EventFlags & ClipEventKeyPress) Field(r, "KeyCode", record.KeyCode);
            VisitActionsOrSource(r, "Actions", record.Actions);
            if (r.Present("EndAction", record.EndAction)) {
                Field(r, "EndAction", record.EndAction);
            } else if (r.Building()) {
                record.EndAction = false;
            }
            if (r.Present("TrailingBytes", !record.TrailingBytes.empty())) {
                r.Bytes("TrailingBytes", record.TrailingBytes);
            } else if (r.Building()) {
                record.TrailingBytes.clear();
            }
        });
    // A missing field and a 0 mean different things here: missing leaves the width of the marker
    // to the SWF version, and 0 asks for no marker at all.
    if (v.Present("EndFlagSize", EndFlagSize.has_value())) {
        uint8_t size = EndFlagSize.value_or(0);
        Field(v, "EndFlagSize", size);
        if (v.Building()) {
            if (size != 0 && size != 2 && size != 4) throw FieldError("EndFlagSize", "0, 2 or 4 expected");
            EndFlagSize = size;
        }
    } else if (v.Building()) {
        EndFlagSize.reset();
    }
}

// The fields shared by the second and third forms, in the same order as in the body. The getters
// are used so that a matrix or transform exists before it is visited, also when an object is being
// built from nothing.
void TSWFPlaceObject2::MiddleFields(FieldVisitor& v) {
    if (v.Has("CharacterID", PlaceFlagHasCharacter)) Field(v, "CharacterID", CharacterID);
    if (v.Has("Matrix", PlaceFlagHasMatrix)) v.Object("Matrix", [this](FieldVisitor& m) { VisitMatrix(m, GetMatrix()); });
    if (v.Has("ColorTransform", PlaceFlagHasColorTransform)) {
        v.Object("ColorTransform", [this](FieldVisitor& c) { VisitColorTransform(c, GetColorTransform()); });
    }
    if (v.Has("Ratio", PlaceFlagHasRatio)) Field(v, "Ratio", Ratio);
    if (v.Has("Name", PlaceFlagHasName)) StoredText(v, "Name", Name);
    if (v.Has("ClipDepth", PlaceFlagHasClipDepth)) Field(v, "ClipDepth", ClipDepth);
}

void TSWFPlaceObject2::Fields(FieldVisitor& v) {
    // Each optional field is there exactly when its flag is set.
    Field(v, "PlaceFlagMove", PlaceFlagMove);
    Field(v, "Depth", Depth);
    MiddleFields(v);
    if (v.Has("ClipActions", PlaceFlagHasClipActions)) {
        v.Object("ClipActions", [this](FieldVisitor& c) { GetClipActions().Fields(c); });
    }
    TrailingFields(v);
}

// --- PlaceObject3 -------------------------------------------------------------------

namespace {

// The class name is stored for a class, and for an image placed by
// character as well.
bool StoresClassName(const TSWFPlaceObject3& p) {
    return p.PlaceFlagHasClassName || (p.PlaceFlagHasImage && p.PlaceFlagHasCharacter);
}

}  // namespace

// Copies just the part shared with the second form and leaves the fields of the third alone. The
// call names the base class because the override below casts its source to the third form, which
// would throw std::bad_cast for a plain second-form tag.
void TSWFPlaceObject3::AssignPlacement(const TSWFPlaceObject2& placement) { TSWFPlaceObject2::Assign(placement); }

void TSWFPlaceObject3::Assign(const TBasedSWFObject& source) {
    // The inherited part must go through the base version, which handles the owned matrix,
    // transform and clip actions. The fields below are copied whether or not their flags are set.
    TSWFPlaceObject2::Assign(source);
    const auto& other = dynamic_cast<const TSWFPlaceObject3&>(source);
    PlaceFlagHasClassName = other.PlaceFlagHasClassName;
    PlaceFlagHasImage = other.PlaceFlagHasImage;
    PlaceFlagHasFilterList = other.PlaceFlagHasFilterList;
    PlaceFlagHasBlendMode = other.PlaceFlagHasBlendMode;
    PlaceFlagHasCacheAsBitmap = other.PlaceFlagHasCacheAsBitmap;
    PlaceFlagHasVisible = other.PlaceFlagHasVisible;
    PlaceFlagOpaqueBackground = other.PlaceFlagOpaqueBackground;
    ClassName = other.ClassName;
    SurfaceFilterList = other.SurfaceFilterList;
    BlendMode = other.BlendMode;
    BitmapCache = other.BitmapCache;
    Visible = other.Visible;
    BackgroundColor = other.BackgroundColor;
}

uint8_t TSWFPlaceObject3::RequiredVersion() const {
    // The visibility and background fields raise the need from 8 to 11. The inherited result is at
    // most 6, so at present the own value decides.
    const uint8_t own = PlaceFlagHasVisible || PlaceFlagOpaqueBackground ? 11 : 8;
    return std::max(own, TSWFPlaceObject2::RequiredVersion());
}

void TSWFPlaceObject3::WriteBody(TBitsEngine& engine) {
    // Checked ahead of the first write, so that a rejected mode does not leave half a body in the
    // stream.
    if (PlaceFlagHasBlendMode) CheckBlendMode(BlendMode, Subject());
    engine.WriteByte(FlagsByte());
    uint8_t flags = 0;
    // Built like the first flags byte, with the first entry in bit 7. That bit has no meaning here
    // and is written as 0, and ReadBody ignores it. A tag with just a blend mode and a filter list
    // gives 0x03.
    for (bool flag : {false, PlaceFlagOpaqueBackground, PlaceFlagHasVisible, PlaceFlagHasImage, PlaceFlagHasClassName,
                      PlaceFlagHasCacheAsBitmap, PlaceFlagHasBlendMode, PlaceFlagHasFilterList}) {
        flags = static_cast<uint8_t>(flags << 1 | (flag ? 1 : 0));
    }
    engine.WriteByte(flags);
    engine.WriteWord(Depth);
    // The class name comes before the shared middle part, ahead of the character, and the other
    // fields of this form come between that part and the clip actions.
    if (StoresClassName(*this)) engine.WriteString(ClassName, "PlaceObject3 ClassName");
    WriteMiddle(engine);
    if (PlaceFlagHasFilterList) WriteFilterList(engine, SurfaceFilterList, Subject());
    if (PlaceFlagHasBlendMode) engine.WriteByte(BlendMode);
    if (PlaceFlagHasCacheAsBitmap) engine.WriteByte(BitmapCache);
    if (PlaceFlagHasVisible) engine.WriteByte(Visible);
    if (PlaceFlagOpaqueBackground) engine.WriteRGBA(BackgroundColor);
    WriteClipActionsPart(engine);
    engine.WriteBytes(TrailingBytes.data(), static_cast<int64_t>(TrailingBytes.size()));
}

void TSWFPlaceObject3::ReadBody(TBitsEngine& engine) {
    ByteStream& stream = engine.Stream;
    const uint64_t start = stream.Position();
    SetFlagsByte(engine.ReadByte());
    const uint8_t flags = engine.ReadByte();
    PlaceFlagOpaqueBackground = flags & 0x40;
    PlaceFlagHasVisible = flags & 0x20;
    PlaceFlagHasImage = flags & 0x10;
    PlaceFlagHasClassName = flags & 0x08;
    PlaceFlagHasCacheAsBitmap = flags & 0x04;
    PlaceFlagHasBlendMode = flags & 0x02;
    PlaceFlagHasFilterList = flags & 0x01;
    Depth = engine.ReadWord();
    // Cleared first so that an object read a second time does not keep its old name. The test that
    // follows uses flags from both flag bytes, so it has to come after both are read.
    ClassName.clear();
    if (StoresClassName(*this)) ClassName = engine.ReadString();
    ReadMiddle(engine);
    SurfaceFilterList.clear();
    if (PlaceFlagHasFilterList) SurfaceFilterList = ReadFilterList(engine);
    if (PlaceFlagHasBlendMode) BlendMode = engine.ReadByte();
    if (PlaceFlagHasCacheAsBitmap) BitmapCache = engine.ReadByte();
    if (PlaceFlagHasVisible) Visible = engine.ReadByte();
    if (PlaceFlagOpaqueBackground) BackgroundColor = engine.ReadRGBA();
    ReadClipActionsPart(engine);
    ReadTrailingBytes(engine, start);
}

void TSWFPlaceObject3::Fields(FieldVisitor& v) {
    Field(v, "PlaceFlagMove", PlaceFlagMove);
    Field(v, "Depth", Depth);
    Field(v, "PlaceFlagHasClassName", PlaceFlagHasClassName);
    Field(v, "PlaceFlagHasImage", PlaceFlagHasImage);
    // The name is there when stored: for a class, and for an image placed
    // by character, whose name is stored without the class flag.
    if (v.Present("ClassName", StoresClassName(*this))) {
        StoredText(v, "ClassName", ClassName);
    } else if (v.Building()) {
        ClassName.clear();
    }
    MiddleFields(v);
    if (v.Has("SurfaceFilterList", PlaceFlagHasFilterList)) {
        FilterListFields(v, SurfaceFilterList);
    } else if (v.Building()) {
        SurfaceFilterList.clear();
    }
    if (v.Has("BlendMode", PlaceFlagHasBlendMode)) Field(v, "BlendMode", BlendMode);
    if (v.Has("BitmapCache", PlaceFlagHasCacheAsBitmap)) Field(v, "BitmapCache", BitmapCache);
    if (v.Has("Visible", PlaceFlagHasVisible)) Field(v, "Visible", Visible);
    if (v.Has("BackgroundColor", PlaceFlagOpaqueBackground)) {
        // The stored color is visited through a temporary object, so a building visitor changes
        // only that copy and the result has to be converted back afterwards.
        TSWFRGBA color(true);
        color.SetRGBA(BackgroundColor);
        v.Object("BackgroundColor", [&color](FieldVisitor& c) { VisitRGBA(c, color); });
        if (v.Building()) BackgroundColor = color.ToRGBA();
    }
    if (v.Has("ClipActions", PlaceFlagHasClipActions)) {
        v.Object("ClipActions", [this](FieldVisitor& c) { GetClipActions().Fields(c); });
    }
    TrailingFields(v);
}

}  // namespace marblewick
