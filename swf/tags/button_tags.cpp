/*
 * Reads, writes and lists the button tags: the two forms of button, and the colour transform and
 * sounds attached to one. Both button forms share the record helpers, with a flag choosing the
 * longer record of DefineButton2, and both pass their action bytes through ReadHandler.
 * DefineButton keeps one action list that fills the rest of its body. DefineButton2 has a chain of
 * conditions found through offsets, which writing fills in afterwards by seeking back, so its
 * stream must be seekable. The bytes each WriteBody produces follow the order in which the
 * matching ReadBody takes them.
 */
#include <marblewick/swf/tags/button_tags.h>

#include <algorithm>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/action_fields.h>
#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/script/script_fields.h>

namespace marblewick {
namespace {

// Bits of a record's first byte, above the four state bits.
constexpr uint8_t kHasBlendMode = 0x20;
constexpr uint8_t kHasFilterList = 0x10;

// An action list held in bytes of its own (the end byte included, when the
// writer put one): parsed into actions, or kept as one raw action.
void ReadHandler(std::vector<uint8_t> bytes, TSWFActionList& actions, bool parse, uint8_t version) {
    // No bytes at all, not even an end byte, means no actions; the list is left as it was.
    if (bytes.empty()) return;
    if (parse) {
        // The parser gets a view and engine over these bytes alone, so positions count from 0 and
        // the next condition's bytes are out of its reach.
        ReadView view(bytes);
        TBitsEngine engine(view, version);
        ReadActionList(engine, actions, static_cast<uint32_t>(bytes.size()));
        return;
    }
    // Kept raw: the bytes before the end byte.
    if (bytes.back() == 0) bytes.pop_back();
    // An end byte alone leaves nothing to keep, so no empty raw action is added.
    if (bytes.empty()) return;
    auto raw = std::make_unique<TSWFActionByteCode>();
    raw->SetData(std::move(bytes));
    actions.push_back(std::move(raw));
}

std::vector<uint8_t> ReadBytes(TBitsEngine& engine, uint64_t count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    // An empty vector may have a null data pointer, so a count of zero reads nothing.
    if (!bytes.empty()) engine.Stream.ReadExact(bytes.data(), bytes.size());
    return bytes;
}

// The records up to the end byte. Every record takes at least one byte, so
// the loop ends with the body.
std::vector<TSWFButtonRecord> ReadRecords(TBitsEngine& engine, bool second) {
    std::vector<TSWFButtonRecord> records;
    for (;;) {
        // Looks at the flags to tell a record from the end byte. A nonzero byte is put back by
        // seeking, since the record's Read takes the flags itself.
        const uint8_t flags = engine.ReadByte();
        if (flags == 0) return records;
        engine.Stream.Seek(engine.Stream.Position() - 1);
        records.emplace_back();
        records.back().Read(engine, second);
    }
}

void WriteRecords(TBitsEngine& engine, const std::vector<TSWFButtonRecord>& records, bool second,
                  const std::string& owner) {
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].Write(engine, second, owner + ": Characters[" + std::to_string(i) + "]");
    }
    // The end byte ReadRecords stops at. It works because a record's own first byte is never 0:
    // Write refuses one with no state set.
    engine.WriteByte(0);
}

void RecordFields(FieldVisitor& v, std::vector<TSWFButtonRecord>& records, bool second) {
    // The flag is passed down so that records of the first form list no colour transform, filters
    // or blend mode.
    v.List("Characters", records.size(), Resizer(records),
           [&records, second](FieldVisitor& r, size_t i) { records[i].Fields(r, second); });
}

// The highest version that one of the actions asks for: needs of 4, 6 and 5 give 6, and an empty
// list gives 1.
uint8_t ActionsVersion(const TSWFActionList& actions) {
    uint8_t version = 1;
    for (const auto& action : actions) version = std::max(version, action->RequiredVersion());
    return version;
}

uint8_t RecordsVersion(const std::vector<TSWFButtonRecord>& records) {
    uint8_t version = 1;
    for (const auto& record : records) version = std::max(version, record.RequiredVersion());
    return version;
}

// The index is the bit number in a condition's flags, so the order is fixed: entry 0 is bit 0x001
// and entry 8 is bit 0x100.
const char* const kConditionNames[] = {"CondIdleToOverUp",      "CondOverUpToIdle",      "CondOverUpToOverDown",
                                       "CondOverDownToOverUp",  "CondOverDownToOutDown", "CondOutDownToOverDown",
                                       "CondOutDownToIdle",     "CondIdleToOverDown",    "CondOverDownToIdle"};

std::string ButtonSubject(const char* tag, uint16_t id) { return std::string(tag) + " (button " + std::to_string(id) + ")"; }

}  // namespace

// --- records -----------------------------------------------------------------------

void TSWFButtonRecord::Read(TBitsEngine& engine, bool second) {
    // One byte holds the states and both flags. 0x29, for example, gives States 9, a blend mode
    // and no filter list; the top two bits are dropped.
    const uint8_t flags = engine.ReadByte();
    States = flags & 0x0F;
    HasBlendMode = flags & kHasBlendMode;
    HasFilterList = flags & kHasFilterList;
    CharacterID = engine.ReadWord();
    PlaceDepth = engine.ReadWord();
    PlaceMatrix.FromRec(engine.ReadMatrix());
    if (!second) {
        // The first form has neither: the flags are the reserved bits there.
        HasBlendMode = HasFilterList = false;
        return;
    }
    // This form stores its transform with alpha, so the reader must be told so; Write sets the
    // same.
    ColorTransform.FromRec(engine.ReadColorTransform(true));
    // Filters come before the blend mode, and each is present just when its flag is set. A wrong
    // flag would shift all that follows.
    if (HasFilterList) Filters = ReadFilterList(engine);
    if (HasBlendMode) BlendMode = engine.ReadByte();
}

// The state, form and blend mode checks come before the record's first byte is written. The owner
// text names the button and the record's index for the messages.
void TSWFButtonRecord::Write(TBitsEngine& engine, bool second, const std::string& owner) const {
    if ((States & 0x0F) == 0) {
        // All four flags clear would read as the end of the records.
        throw ValueError(owner + " (character " + std::to_string(CharacterID) +
                         ") shows in no state: set at least one of up, over, down and hit test");
    }
    // The first form has no place for them, so they are refused instead of being dropped silently.
    if (!second && (HasFilterList || HasBlendMode)) {
        throw ValueError(owner + ": filters and blend modes need DefineButton2");
    }
    if (HasBlendMode) CheckBlendMode(BlendMode, owner);
    uint8_t flags = States & 0x0F;
    if (HasBlendMode) flags |= kHasBlendMode;
    if (HasFilterList) flags |= kHasFilterList;
    engine.WriteByte(flags);
    engine.WriteWord(CharacterID);
    engine.WriteWord(PlaceDepth);
    engine.WriteMatrix(PlaceMatrix.ToRec());
    if (!second) return;
    TSWFColorTransformRec rec = ColorTransform.ToRec();
    // Forced on whatever the transform holds, because Read takes the transform with alpha.
    rec.HasAlpha = true;
    engine.WriteColorTransform(rec);
    if (HasFilterList) WriteFilterList(engine, Filters, owner);
    if (HasBlendMode) engine.WriteByte(BlendMode);
}

// Lists the record, or rebuilds it when the visitor is building. The four states share one byte
// but show as separate flags.
void TSWFButtonRecord::Fields(FieldVisitor& v, bool second) {
    static constexpr std::pair<const char*, uint8_t> kStates[] = {{"ButtonStateUp", buttonStateUp},
                                                                  {"ButtonStateOver", buttonStateOver},
                                                                  {"ButtonStateDown", buttonStateDown},
                                                                  {"ButtonStateHitTest", buttonStateHitTest}};
    for (const auto& [name, bit] : kStates) {
        // Field works on a variable, not on a bit, so the bit is copied out and, when building,
        // put back without touching the others.
        bool set = States & bit;
        Field(v, name, set);
        if (v.Building()) States = set ? (States | bit) : (States & ~bit);
    }
    Field(v, "CharacterID", CharacterID);
    Field(v, "PlaceDepth", PlaceDepth);
    v.Object("PlaceMatrix", [this](FieldVisitor& m) { VisitMatrix(m, PlaceMatrix); });
    if (!second) return;
    v.Object("ColorTransform", [this](FieldVisitor& c) { VisitColorTransform(c, ColorTransform); });
    if (v.Has("SurfaceFilterList", HasFilterList)) {
        FilterListFields(v, Filters);
    } else if (v.Building()) {
        // A record rebuilt without filters must not keep those of its former content.
        Filters.clear();
    }
    if (v.Has("BlendMode", HasBlendMode)) Field(v, "BlendMode", BlendMode);
}

// Clears its own actions before copying, so the source must be a different object.
void TSWFButtonCondAction::Assign(const TSWFButtonCondAction& source) {
    Conditions = source.Conditions;
    KeyPress = source.KeyPress;
    Actions.clear();
    CopyActionList(source.Actions, Actions);
}

// --- DefineButton ------------------------------------------------------------------

void TSWFDefineButton::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineButton&>(source);
    ButtonId = other.ButtonId;
    Characters = other.Characters;
    Actions.clear();
    CopyActionList(other.Actions, Actions);
}

// Records of the first form can hold neither filters nor blend modes, so the actions alone decide.
uint8_t TSWFDefineButton::RequiredVersion() const { return ActionsVersion(Actions); }

void TSWFDefineButton::ReadBody(TBitsEngine& engine) {
    // Marks the body's start, since BodySize counts from here and the length of the records is
    // known only after reading them.
    const uint64_t start = engine.Stream.Position();
    ButtonId = engine.ReadWord();
    Characters = ReadRecords(engine, false);
    Actions.clear();
    // The actions have no length of their own and take what is left: of a 40-byte body with 22
    // bytes used, 18 remain.
    const uint64_t used = engine.Stream.Position() - start;
    ReadHandler(ReadBytes(engine, BodySize - used), Actions, ParseActions, engine.SWFVersion);
}

void TSWFDefineButton::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(ButtonId);
    WriteRecords(engine, Characters, false, ButtonSubject("DefineButton", ButtonId));
    WriteActionList(engine, Actions);
    // Written for raw and parsed actions alike, as ReadHandler keeps a raw action without its end
    // byte.
    engine.WriteByte(0);
}

void TSWFDefineButton::Fields(FieldVisitor& v) {
    Field(v, "ButtonId", ButtonId);
    RecordFields(v, Characters, false);
    VisitActionsOrSource(v, "Actions", Actions);
}

// --- DefineButton2 -----------------------------------------------------------------

void TSWFDefineButton2::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineButton2&>(source);
    ButtonId = other.ButtonId;
    TrackAsMenu = other.TrackAsMenu;
    Characters = other.Characters;
    Conditions.clear();
    for (const auto& condition : other.Conditions) {
        // Conditions are held by unique_ptr and cannot be copied as a vector, so each gets a new
        // object with its own action list.
        Conditions.push_back(std::make_unique<TSWFButtonCondAction>());
        Conditions.back()->Assign(*condition);
    }
}

uint8_t TSWFDefineButton2::RequiredVersion() const {
    // This tag needs at least version 3. The template argument is spelled out because 3 is an int
    // and would not match the other operand.
    uint8_t version = std::max<uint8_t>(3, RecordsVersion(Characters));
    for (const auto& condition : Conditions) version = std::max(version, ActionsVersion(condition->Actions));
    return version;
}

void TSWFDefineButton2::ReadBody(TBitsEngine& engine) {
    ByteStream& stream = engine.Stream;
    const uint64_t start = stream.Position();
    ButtonId = engine.ReadWord();
    TrackAsMenu = engine.ReadByte() & 0x01;
    // ActionOffset counts from its own position, not from the body's start. In a body at 100 the
    // field sits at 103, so an offset of 20 leads to 123.
    const uint64_t offsetAt = stream.Position();
    const uint16_t actionOffset = engine.ReadWord();
    Characters = ReadRecords(engine, true);
    Conditions.clear();
    // Zero means the button has no conditions.
    if (actionOffset == 0) return;
    const uint64_t first = offsetAt + actionOffset;
    // A target beyond the end of the records is accepted, and the bytes between are skipped by the
    // seek.
    if (first < stream.Position()) {
        throw FormatError("ActionOffset " + std::to_string(actionOffset) + " points into the button records");
    }
    if (first > start + BodySize) {
        throw FormatError("ActionOffset " + std::to_string(actionOffset) + " points past the end of the body");
    }
    stream.Seek(first);
    // Every condition takes at least four bytes, so the loop ends with the body.
    for (;;) {
        const uint64_t at = stream.Position();
        // The size counts from its own first byte. Zero marks the last condition, which runs to
        // the end of the body.
        const uint16_t size = engine.ReadWord();
        const uint16_t flags = engine.ReadWord();
        auto condition = std::make_unique<TSWFButtonCondAction>();
        // The low nine bits are transitions and the upper seven a key: 0x1A08 gives bit 3,
        // CondOverDownToOverUp, and key 13.
        condition->Conditions = static_cast<uint16_t>(flags & 0x1FF);
        condition->KeyPress = static_cast<uint8_t>(flags >> 9);
        uint64_t end = start + BodySize;
        if (size != 0) {
            // Four bytes are the size and flags themselves, so a size of 4 is a condition without
            // actions, and anything smaller would end before the actions start.
            if (size < 4 || at + size > end) {
                throw FormatError("a button condition's CondActionSize of " + std::to_string(size) +
                                  (size < 4 ? " is smaller than its own fields" : " runs past the end of the body"));
            }
            end = at + size;
        }
        // Takes exactly this condition's bytes, leaving the stream at the next one even when the
        // parser stops early. A size of 30 at 200 gives 230 - 204 = 26 bytes.
        ReadHandler(ReadBytes(engine, end - stream.Position()), condition->Actions, ParseActions,
                    engine.SWFVersion);
        Conditions.push_back(std::move(condition));
        if (size == 0) return;
    }
}

void TSWFDefineButton2::WriteBody(TBitsEngine& engine) {
    const std::string subject = ButtonSubject("DefineButton2", ButtonId);
    ByteStream& stream = engine.Stream;
    engine.WriteWord(ButtonId);
    engine.WriteByte(TrackAsMenu ? 1 : 0);
    const uint64_t offsetAt = stream.Position();
    // Holds the place of ActionOffset until the records' length is known. It stays 0 without
    // conditions, which ReadBody takes as none.
    engine.WriteWord(0);
    WriteRecords(engine, Characters, true, subject);
    if (Conditions.empty()) return;
    const uint64_t first = stream.Position();
    if (first - offsetAt > 0xFFFF) {
        throw ValueError(subject + ": the button records take more than the 65535 bytes ActionOffset can skip");
    }
    // Goes back to fill in the offset, then returns to the end of the records. The distance
    // includes the two bytes of the field itself.
    stream.Seek(offsetAt);
    engine.WriteWord(static_cast<uint16_t>(first - offsetAt));
    stream.Seek(first);
    for (size_t i = 0; i < Conditions.size(); ++i) {
        TSWFButtonCondAction& condition = *Conditions[i];
        const std::string name = subject + ": Conditions[" + std::to_string(i) + "]";
        // A larger key would lose its upper bits when shifted into the 16-bit flags.
        if (condition.KeyPress > 0x7F) {
            throw ValueError(name + ": CondKeyPress " + std::to_string(condition.KeyPress) +
                             " is more than its 7 bits hold");
        }
        if ((condition.Conditions & 0x1FF) == 0 && condition.KeyPress == 0) {
            throw ValueError(name + " names no transition and no key: its actions would never run");
        }
        const uint64_t at = stream.Position();
        engine.WriteWord(0);
        // The reverse of ReadBody's split: key 13 and bit 3 give 13 << 9 | 8 = 0x1A08.
        engine.WriteWord(static_cast<uint16_t>((condition.Conditions & 0x1FF) | condition.KeyPress << 9));
        WriteActionList(engine, condition.Actions);
        engine.WriteByte(0);
        // The last condition keeps its size of 0, which ends the chain, so the 65535-byte limit
        // does not apply to it.
        if (i + 1 == Conditions.size()) break;
        const uint64_t end = stream.Position();
        if (end - at > 0xFFFF) {
            throw ValueError(name + ": its actions take more than the 65535 bytes CondActionSize can state");
        }
        stream.Seek(at);
        engine.WriteWord(static_cast<uint16_t>(end - at));
        stream.Seek(end);
    }
}

void TSWFDefineButton2::Fields(FieldVisitor& v) {
    Field(v, "ButtonId", ButtonId);
    Field(v, "TrackAsMenu", TrackAsMenu);
    RecordFields(v, Characters, true);
    v.List(
        "Conditions", Conditions.size(),
        [this](size_t n) {
            // Growing the vector adds null pointers; they are filled at once because the visit of
            // each item dereferences its pointer.
            Conditions.resize(n);
            for (auto& condition : Conditions) {
                if (!condition) condition = std::make_unique<TSWFButtonCondAction>();
            }
        },
        [this](FieldVisitor& c, size_t i) {
            TSWFButtonCondAction& condition = *Conditions[i];
            for (int bit = 0; bit < 9; ++bit) {
                // Bit and name are paired by index, and each bit is written back alone when
                // building.
                bool set = condition.Conditions & (1u << bit);
                Field(c, kConditionNames[bit], set);
                if (c.Building()) {
                    condition.Conditions = static_cast<uint16_t>(set ? condition.Conditions | (1u << bit)
                                                                     : condition.Conditions & ~(1u << bit));
                }
            }
            Field(c, "CondKeyPress", condition.KeyPress);
            VisitActionsOrSource(c, "Actions", condition.Actions);
        });
}

// --- DefineButtonCxform and DefineButtonSound --------------------------------------

void TSWFDefineButtonCxform::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineButtonCxform&>(source);
    ButtonId = other.ButtonId;
    ButtonColorTransform = other.ButtonColorTransform;
}

void TSWFDefineButtonCxform::ReadBody(TBitsEngine& engine) {
    ButtonId = engine.ReadWord();
    ButtonColorTransform.FromRec(engine.ReadColorTransform(false));
}

void TSWFDefineButtonCxform::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(ButtonId);
    TSWFColorTransformRec rec = ButtonColorTransform.ToRec();
    // ReadBody takes this transform without alpha, so the alpha form must not be written even if
    // the transform has alpha terms.
    rec.HasAlpha = false;
    engine.WriteColorTransform(rec);
}

void TSWFDefineButtonCxform::Fields(FieldVisitor& v) {
    Field(v, "ButtonId", ButtonId);
    v.Object("ButtonColorTransform", [this](FieldVisitor& c) { VisitColorTransform(c, ButtonColorTransform); });
}

void TSWFDefineButtonSound::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineButtonSound&>(source);
    ButtonId = other.ButtonId;
    for (int i = 0; i < 4; ++i) SoundChar[i] = other.SoundChar[i], SoundInfo[i] = other.SoundInfo[i];
}

void TSWFDefineButtonSound::ReadBody(TBitsEngine& engine) {
    ButtonId = engine.ReadWord();
    // Four fixed slots, each a sound ID followed by its settings just when the ID is nonzero. The
    // settings are reset first, so an empty slot keeps none from an earlier read.
    for (int i = 0; i < 4; ++i) {
        SoundChar[i] = engine.ReadWord();
        SoundInfo[i] = TSWFSoundInfo{};
        if (SoundChar[i] != 0) SoundInfo[i].Read(engine);
    }
}

void TSWFDefineButtonSound::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(ButtonId);
    for (int i = 0; i < 4; ++i) {
        engine.WriteWord(SoundChar[i]);
        // Must test the same condition as ReadBody: settings written after a zero ID would be read
        // as the next slot's ID.
        if (SoundChar[i] != 0) SoundInfo[i].Write(engine);
    }
}

void TSWFDefineButtonSound::Fields(FieldVisitor& v) {
    Field(v, "ButtonId", ButtonId);
    for (int i = 0; i < 4; ++i) {
        const std::string character = std::string("ButtonSoundChar") + std::to_string(i);
        const std::string info = std::string("ButtonSoundInfo") + std::to_string(i);
        // Visited before the settings, because when building the new ID decides whether the slot
        // has any.
        Field(v, character.c_str(), SoundChar[i]);
        if (SoundChar[i] != 0) v.Object(info.c_str(), [this, i](FieldVisitor& s) { SoundInfo[i].Fields(s); });
    }
}

}  // namespace marblewick
