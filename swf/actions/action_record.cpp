/*
 * Turns a stream of SWF action records into a list of action objects and back, and copies such
 * lists. ReadActionList takes a code, has CreateActionByCode make the matching object and lets it
 * parse a body confined to the stated length; what it leaves unread stays in TrailingBytes.
 * WriteAction reverses this, building the body apart so that its length is known before it goes
 * out. Long records whose code has no class travel whole inside a TSWFActionByteCode. Labels are
 * placed once a list has been read, and markers are linked once it has been copied.
 */
#include <marblewick/swf/actions/action_record.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/block_actions.h>
#include <marblewick/swf/actions/branch_actions.h>
#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/actions/navigation_actions.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/actions/push_action.h>
#include <marblewick/swf/actions/simple_actions.h>

namespace marblewick {

// The default takes nothing from the body. If a long record does carry bytes, ReadActionList finds
// them unread and keeps them in TrailingBytes.
void TSWFAction::ReadBody(TBitsEngine&) {}

void TSWFAction::WriteAction(TBitsEngine& engine) {
    // These two codes exist only in memory and get no code or length of their own. Raw bytes
    // already hold whole records, header included, so a second header would corrupt the stream.
    if (ActionCode == actionByteCode || ActionCode == actionOffsetMarker) {
        WriteBody(engine);
        return;
    }
    engine.WriteByte(ActionCode);
    // A code below 0x80 is a record of one byte, with neither a length nor a body after it.
    if (ActionCode < 0x80) return;
    MemoryStream scratch;
    // The length stands before the body but is known only after it, so the body is built here
    // first. Positions in scratch have nothing to do with those in the real stream, which is why
    // the actions with markers note StartPosition before they call this method.
    TBitsEngine body(scratch, engine.SWFVersion);
    WriteBody(body);
    // Pending bits must become whole bytes before the trailing bytes are added and the size is
    // taken.
    body.FlushBits(true);
    if (!TrailingBytes.empty()) scratch.Write(TrailingBytes.data(), TrailingBytes.size());
    // The limit is tested before the cast below: 65536 bytes would otherwise be stated as a length
    // of 0, and a reader would take the body for further records.
    if (scratch.Size() > UINT16_MAX) {
        throw ValueError("the " + ActionName(ActionCode) + " action's body of " +
                                    std::to_string(scratch.Size()) + " bytes is more than its length field can state");
    }
    // The stored length follows what was really written, trailing bytes included, so RecordSize
    // agrees with the stream after a write.
    BodyLength = static_cast<uint16_t>(scratch.Size());
    engine.WriteWord(BodyLength);
    if (BodyLength > 0) engine.Stream.Write(scratch.Bytes().data(), scratch.Bytes().size());
}

namespace {

// Pairs the code a class declares in kCode with a function that makes one. The code is stated
// once, in the class, and the table below cannot disagree with it.
template <typename Action>
std::pair<const uint8_t, std::function<std::unique_ptr<TSWFAction>()>> Entry() {
    return {Action::kCode, [] { return std::make_unique<Action>(); }};
}

}  // namespace

// Makes an empty action for a code, or returns null when no class is listed for it. Callers must
// test for null: ReadActionList then keeps a long record as raw bytes, and CopyActionList throws.
std::unique_ptr<TSWFAction> CreateActionByCode(uint8_t code) {
    using Factory = std::function<std::unique_ptr<TSWFAction>()>;
    // A new action class must be added here, or its records are not parsed into it. Entries are
    // held for the life of the program because byCode points into them.
    static const std::vector<std::pair<const uint8_t, Factory>> entries = {
        Entry<TSWFActionNextFrame>(), Entry<TSWFActionPreviousFrame>(), Entry<TSWFActionPlay>(),
        Entry<TSWFActionStop>(), Entry<TSWFActionToggleQuality>(), Entry<TSWFActionStopSounds>(),
        Entry<TSWFActionAdd>(), Entry<TSWFActionSubtract>(), Entry<TSWFActionMultiply>(),
        Entry<TSWFActionDivide>(), Entry<TSWFActionEquals>(), Entry<TSWFActionLess>(), Entry<TSWFActionAnd>(),
        Entry<TSWFActionOr>(), Entry<TSWFActionNot>(), Entry<TSWFActionStringEquals>(),
        Entry<TSWFActionStringLength>(), Entry<TSWFActionStringExtract>(), Entry<TSWFActionPop>(),
        Entry<TSWFActionToInteger>(), Entry<TSWFActionGetVariable>(), Entry<TSWFActionSetVariable>(),
        Entry<TSWFActionSetTarget2>(), Entry<TSWFActionStringAdd>(), Entry<TSWFActionGetProperty>(),
        Entry<TSWFActionSetProperty>(), Entry<TSWFActionCloneSprite>(), Entry<TSWFActionRemoveSprite>(),
        Entry<TSWFActionTrace>(), Entry<TSWFActionStartDrag>(), Entry<TSWFActionEndDrag>(),
        Entry<TSWFActionStringLess>(), Entry<TSWFActionThrow>(), Entry<TSWFActionCastOp>(),
        Entry<TSWFActionImplementsOp>(), Entry<TSWFActionRandomNumber>(), Entry<TSWFActionMBStringLength>(),
        Entry<TSWFActionCharToAscii>(), Entry<TSWFActionAsciiToChar>(), Entry<TSWFActionGetTime>(),
        Entry<TSWFActionMBStringExtract>(), Entry<TSWFActionMBCharToAscii>(), Entry<TSWFActionMBAsciiToChar>(),
        Entry<TSWFActionDelete>(), Entry<TSWFActionDelete2>(), Entry<TSWFActionDefineLocal>(),
        Entry<TSWFActionCallFunction>(), Entry<TSWFActionReturn>(), Entry<TSWFActionModulo>(),
        Entry<TSWFActionNewObject>(), Entry<TSWFActionDefineLocal2>(), Entry<TSWFActionInitArray>(),
        Entry<TSWFActionInitObject>(), Entry<TSWFActionTypeOf>(), Entry<TSWFActionTargetPath>(),
        Entry<TSWFActionEnumerate>(), Entry<TSWFActionAdd2>(), Entry<TSWFActionLess2>(),
        Entry<TSWFActionEquals2>(), Entry<TSWFActionToNumber>(), Entry<TSWFActionToString>(),
        Entry<TSWFActionPushDuplicate>(), Entry<TSWFActionStackSwap>(), Entry<TSWFActionGetMember>(),
        Entry<TSWFActionSetMember>(), Entry<TSWFActionIncrement>(), Entry<TSWFActionDecrement>(),
        Entry<TSWFActionCallMethod>(), Entry<TSWFActionNewMethod>(), Entry<TSWFActionInstanceOf>(),
        Entry<TSWFActionEnumerate2>(), Entry<TSWFActionBitAnd>(), Entry<TSWFActionBitOr>(),
        Entry<TSWFActionBitXor>(), Entry<TSWFActionBitLShift>(), Entry<TSWFActionBitRShift>(),
        Entry<TSWFActionBitURShift>(), Entry<TSWFActionStrictEquals>(), Entry<TSWFActionGreater>(),
        Entry<TSWFActionStringGreater>(), Entry<TSWFActionExtends>(), Entry<TSWFActionWaitForFrame2>(),
        Entry<TSWFActionCall>(), Entry<TSWFActionGotoFrame>(), Entry<TSWFActionGetUrl>(),
        Entry<TSWFActionStoreRegister>(), Entry<TSWFActionConstantPool>(), Entry<TSWFActionWaitForFrame>(),
        Entry<TSWFActionSetTarget>(), Entry<TSWFActionGoToLabel>(), Entry<TSWFActionDefineFunction2>(),
        Entry<TSWFActionTry>(), Entry<TSWFActionWith>(), Entry<TSWFActionPush>(), Entry<TSWFActionJump>(),
        Entry<TSWFActionGetURL2>(), Entry<TSWFActionDefineFunction>(), Entry<TSWFActionIf>(),
        Entry<TSWFActionGotoFrame2>(), Entry<TSWFOffsetMarker>(),
        {actionByteCode, [] { return std::make_unique<TSWFActionByteCode>(); }},
    };
    // The list is spread once into 256 slots, one for each value a uint8_t can have, so the lookup
    // needs no search and no range check. The pointers stay valid because entries is const and
    // never grows. If two entries shared a code, the later one would win.
    static const std::vector<const Factory*> byCode = [] {
        std::vector<const Factory*> table(256, nullptr);
        for (const auto& [code, factory] : entries) table[code] = &factory;
        return table;
    }();
    const Factory* factory = byCode[code];
    return factory ? (*factory)() : nullptr;
}

// Gives the text used in error messages. The codes are written out apart from the factory table,
// so a new action needs a line in both.
std::string ActionName(uint8_t code) {
    static const std::map<uint8_t, const char*> names = {
        {0x04, "NextFrame"},
        {0x05, "PreviousFrame"},
        {0x06, "Play"},
        {0x07, "Stop"},
        {0x08, "ToggleQuality"},
        {0x09, "StopSounds"},
        {0x0A, "Add"},
        {0x0B, "Subtract"},
        {0x0C, "Multiply"},
        {0x0D, "Divide"},
        {0x0E, "Equals"},
        {0x0F, "Less"},
        {0x10, "And"},
        {0x11, "Or"},
        {0x12, "Not"},
        {0x13, "StringEquals"},
        {0x14, "StringLength"},
        {0x15, "StringExtract"},
        {0x17, "Pop"},
        {0x18, "ToInteger"},
        {0x1C, "GetVariable"},
        {0x1D, "SetVariable"},
        {0x20, "SetTarget2"},
        {0x21, "StringAdd"},
        {0x22, "GetProperty"},
        {0x23, "SetProperty"},
        {0x24, "CloneSprite"},
        {0x25, "RemoveSprite"},
        {0x26, "Trace"},
        {0x27, "StartDrag"},
        {0x28, "EndDrag"},
        {0x29, "StringLess"},
        {0x2A, "Throw"},
        {0x2B, "CastOp"},
        {0x2C, "ImplementsOp"},
        {0x30, "RandomNumber"},
        {0x31, "MBStringLength"},
        {0x32, "CharToAscii"},
        {0x33, "AsciiToChar"},
        {0x34, "GetTime"},
        {0x35, "MBStringExtract"},
        {0x36, "MBCharToAscii"},
        {0x37, "MBAsciiToChar"},
        {0x3A, "Delete"},
        {0x3B, "Delete2"},
        {0x3C, "DefineLocal"},
        {0x3D, "CallFunction"},
        {0x3E, "Return"},
        {0x3F, "Modulo"},
        {0x40, "NewObject"},
        {0x41, "DefineLocal2"},
        {0x42, "InitArray"},
        {0x43, "InitObject"},
        {0x44, "TypeOf"},
        {0x45, "TargetPath"},
        {0x46, "Enumerate"},
        {0x47, "Add2"},
        {0x48, "Less2"},
        {0x49, "Equals2"},
        {0x4A, "ToNumber"},
        {0x4B, "ToString"},
        {0x4C, "PushDuplicate"},
        {0x4D, "StackSwap"},
        {0x4E, "GetMember"},
        {0x4F, "SetMember"},
        {0x50, "Increment"},
        {0x51, "Decrement"},
        {0x52, "CallMethod"},
        {0x53, "NewMethod"},
        {0x54, "InstanceOf"},
        {0x55, "Enumerate2"},
        {0x60, "BitAnd"},
        {0x61, "BitOr"},
        {0x62, "BitXor"},
        {0x63, "BitLShift"},
        {0x64, "BitRShift"},
        {0x65, "BitURShift"},
        {0x66, "StrictEquals"},
        {0x67, "Greater"},
        {0x68, "StringGreater"},
        {0x69, "Extends"},
        {0x81, "GotoFrame"},
        {0x83, "GetUrl"},
        {0x87, "StoreRegister"},
        {0x88, "ConstantPool"},
        {0x8A, "WaitForFrame"},
        {0x8B, "SetTarget"},
        {0x8C, "GoToLabel"},
        {0x8D, "WaitForFrame2"},
        {0x8E, "DefineFunction2"},
        {0x8F, "Try"},
        {0x94, "With"},
        {0x96, "Push"},
        {0x99, "Jump"},
        {0x9A, "GetURL2"},
        {0x9B, "DefineFunction"},
        {0x9D, "If"},
        {0x9E, "Call"},
        {0x9F, "GotoFrame2"},
        {actionByteCode, "ByteCode"}, {actionOffsetMarker, "OffsetMarker"},
    };
    // A code without a name is no error here, since messages may concern records that no class
    // handles.
    const auto found = names.find(code);
    return found == names.end() ? "Unknown" : found->second;
}

// Bytes the action takes in the stream, judged from BodyLength as it stands; WriteAction brings
// that up to date. A marker takes no room, raw bytes count their own header, and other long
// records add 3 for code and length. A Jump with its 2 body bytes gives 5.
uint32_t RecordSize(const TSWFAction& action) {
    if (action.ActionCode == actionOffsetMarker) return 0;
    if (action.ActionCode == actionByteCode) return action.BodyLength;
    return action.ActionCode < 0x80 ? 1 : action.BodyLength + 3u;
}

// Appends the records found to list and returns true if a 0 code ended them, false if the budget
// ran out first. The budget is tested only between records, so at least one code is read, and the
// last record may reach past it.
bool ReadActionList(TBitsEngine& engine, TSWFActionList& list, uint32_t budget) {
    ByteStream& stream = engine.Stream;
    const uint64_t start = stream.Position();
    // The list may already hold actions; PlaceLabels is told where those of this call begin.
    const size_t first = list.size();
    bool ended = false;
    do {
        // Offset of the record from the start of the list, used only to say in errors where the
        // trouble is.
        const uint64_t at = stream.Position() - start;
        const uint8_t code = engine.ReadByte();
        if (code == 0) {
            ended = true;
            break;
        }
        // The factory knows these two codes as well, but in a stream they are just numbers.
        // Without this test a record with such a code would be taken for an in-memory marker or
        // raw block.
        const bool pseudo = code == actionByteCode || code == actionOffsetMarker;
        std::unique_ptr<TSWFAction> action = pseudo ? nullptr : CreateActionByCode(code);
        if (code >= 0x80) {
            const uint16_t length = engine.ReadWord();
            // Tested before the buffer is made, so a false length neither allocates memory nor
            // reads past the end.
            if (length > stream.Remaining()) {
                throw FormatError("the " + ActionName(code) + " action at byte " + std::to_string(at) + " claims " +
                                  std::to_string(length) + " body bytes; " + std::to_string(stream.Remaining()) +
                                  " remain");
            }
            if (action) {
                // The body is read within its own bytes: no action can read
                // into the next record.
                std::vector<uint8_t> body(length);
                stream.ReadExact(body.data(), body.size());
                ReadView view(body);
                TBitsEngine bodyEngine(view, engine.SWFVersion);
                // Must be set before ReadBody, because TSWFActionWaitForFrame2 looks at it to tell
                // an empty body from a stored count.
                action->BodyLength = length;
                try {
                    action->ReadBody(bodyEngine);
                    bodyEngine.FlushBits(false);
                    // Bytes the class did not take are kept, and WriteAction puts them back after
                    // the body, so the record keeps its length and offsets across it still hold.
                    const auto rest = view.Remaining();
                    if (rest > 0) {
                        action->TrailingBytes.resize(static_cast<size_t>(rest));
                        view.ReadExact(action->TrailingBytes.data(), action->TrailingBytes.size());
                    }
                } catch (const FormatError& error) {
                    // The reason is wrapped with the action and its place in the list, which the
                    // body reader does not know.
                    throw FormatError("the " + ActionName(code) + " action at byte " + std::to_string(at) + ": " +
                                      error.Reason());
                }
            } else {
                // A long record of a code no class has: kept whole, so the
                // list reads on at the next record and writes it back as it was.
                std::vector<uint8_t> record = {code, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
                // The code and both length bytes, low byte first, stand ahead of the body. A
                // length of 0x0102 is stored as 0x02, 0x01 and makes a record of 261 bytes.
                record.resize(3u + length);
                stream.ReadExact(record.data() + 3, length);
                auto raw = std::make_unique<TSWFActionByteCode>();
                raw->SetData(std::move(record));
                action = std::move(raw);
            }
        }
        if (action) list.push_back(std::move(action));
    } while (stream.Position() < start + budget);
    // Runs after the loop because a forward branch may lead to a record that was not yet read when
    // the branch was.
    PlaceLabels(list, first);
    return ended;
}

// Appends a copy of each source action to target. Markers are linked in a second pass, when all
// copies exist, so that a copied branch can be tied to a marker that comes later in the list.
void CopyActionList(const TSWFActionList& source, TSWFActionList& target) {
    const size_t first = target.size();
    for (const auto& action : source) {
        auto copy = CreateActionByCode(action->ActionCode);
        // Copies made before this throw stay in target.
        if (!copy) throw UsageError("an action list holds an action of code " + std::to_string(action->ActionCode) + " that has no class");
        copy->Assign(*action);
        target.push_back(std::move(copy));
    }
    RelinkMarkers(source, target, first);
}

void TSWFActionByteCode::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    // The cast to a reference throws std::bad_cast if source is of another class. CopyActionList
    // meets this by making the copy from the source's own code.
    const auto& other = dynamic_cast<const TSWFActionByteCode&>(source);
    if (!other.data_.empty()) SetData(other.data_);
}

void TSWFActionByteCode::WriteBody(TBitsEngine& engine) {
    // The bytes go out untouched, since they already form complete records.
    if (!data_.empty()) engine.Stream.Write(data_.data(), data_.size());
    BodyLength = static_cast<uint16_t>(data_.size());
}

// Takes the bytes by value, so a caller can move a buffer in, as ReadActionList does, or pass a
// copy, as Assign does.
void TSWFActionByteCode::SetData(std::vector<uint8_t> bytes) {
    data_ = std::move(bytes);
    BodyLength = static_cast<uint16_t>(data_.size());
}

}  // namespace marblewick
