/*
 * Reads, writes, copies and exposes as named fields the actions that own a block of following code
 * (functions, With, Try), along with the constant pool and StoreRegister. A block's size is either
 * a fixed number, flagged by HasCodeSize, HasSize or HasSizes, or is worked out from a marker
 * placed at the block's end. For the marker case each WriteAction notes where its record starts
 * before the base class writes it, and WriteBody hands that position to WriteReferringField.
 * Assign carries over numbers and flags, while CopyActionList sees to the markers afterwards.
 */
#include <marblewick/swf/actions/block_actions.h>

#include <stdexcept>

#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

// Where the record of an action begins in the stream it is written to.
int64_t RecordStart(TBitsEngine& engine) {
    // Bits still pending would make the position fall short of where the record's first byte goes,
    // so they are flushed first.
    engine.FlushBits(true);
    return static_cast<int64_t>(engine.Stream.Position());
}

// A count read from a body, checked against the bytes left: every item
// takes at least minBytes, so a larger count cannot be true.
uint16_t ReadCount(TBitsEngine& engine, uint64_t minBytes, const char* what) {
    // The product is computed in 64 bits and cannot overflow. With minBytes 2, a count of 300
    // needs 600 bytes and is refused if only 500 remain, before a caller reserves or reads
    // anything for it.
    const uint16_t count = engine.ReadWord();
    if (count * minBytes > engine.Stream.Remaining()) {
        throw FormatError(std::string(what) + " claims " + std::to_string(count) +
                          " entries, more than its record holds");
    }
    return count;
}

}  // namespace

// --- ConstantPool -----------------------------------------------------------------

void TSWFActionConstantPool::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionConstantPool&>(source);
    // The texts are added after those already present. CopyActionList assigns into a newly made
    // action, so there the result equals the source.
    Constants.insert(Constants.end(), other.Constants.begin(), other.Constants.end());
}

void TSWFActionConstantPool::ReadBody(TBitsEngine& engine) {
    // One byte is the least a text can take, as even an empty one has its terminating zero.
    const uint16_t count = ReadCount(engine, 1, "a constant pool");
    Constants.reserve(Constants.size() + count);
    for (uint16_t i = 0; i < count; ++i) Constants.push_back(engine.ReadString());
}

void TSWFActionConstantPool::WriteBody(TBitsEngine& engine) {
    // The count field has 16 bits: 65536 texts would be written as a count of 0 with all the texts
    // still following.
    if (Constants.size() > UINT16_MAX) {
        throw ValueError("a constant pool holds at most 65535 texts, not " +
                                    std::to_string(Constants.size()));
    }
    engine.WriteWord(static_cast<uint16_t>(Constants.size()));
    for (const auto& text : Constants) engine.WriteString(text, "ConstantPool constant");
}

// --- DefineFunction -------------------------------------------------------------------

void TSWFActionDefineFunction::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionDefineFunction&>(source);
    HasCodeSize = other.HasCodeSize;
    FunctionName = other.FunctionName;
    Params.insert(Params.end(), other.Params.begin(), other.Params.end());
    // Without a fixed size the number means nothing, so it is not copied; the size then comes from
    // the marker.
    if (other.HasCodeSize) CodeSize = other.CodeSize;
}

void TSWFActionDefineFunction::ReadBody(TBitsEngine& engine) {
    FunctionName = engine.ReadString();
    // The parameter names are plain strings here, at least one byte each. DefineFunction2 needs
    // two, as a register byte precedes each name.
    const uint16_t count = ReadCount(engine, 1, "a function's parameter list");
    for (uint16_t i = 0; i < count; ++i) Params.push_back(engine.ReadString());
    SetCodeSize(engine.ReadWord());
}

void TSWFActionDefineFunction::WriteBody(TBitsEngine& engine) {
    if (Params.size() > UINT16_MAX) throw ValueError("a function has at most 65535 parameters");
    engine.WriteString(FunctionName, "function name");
    engine.WriteWord(static_cast<uint16_t>(Params.size()));
    for (const auto& name : Params) engine.WriteString(name, "DefineFunction parameter");
    // StartPosition belongs to the real stream, while engine here writes to the scratch body that
    // the base WriteAction set up. Taking the position from engine would give a place inside the
    // body.
    WriteReferringField(engine, "CodeSize", StartPosition, HasCodeSize, CodeSize, Marker.Peek(), false);
}

void TSWFActionDefineFunction::WriteAction(TBitsEngine& engine) {
    // Must come before the base call, which writes the action code and so moves the stream on.
    StartPosition = RecordStart(engine);
    TSWFAction::WriteAction(engine);
}

std::vector<TSWFMarkerField> TSWFActionDefineFunction::MarkerFields() {
    // CodeSize appears twice: first as the field's value, then as the distance from the end of the
    // record to the marker. For a single block the two are equal; for the later blocks of a Try
    // they are not.
    return {{&Marker, HasCodeSize, CodeSize, CodeSize, "Label", "CodeSize"}};
}

// --- DefineFunction2 ---------------------------------------------------------------------

void TSWFActionDefineFunction2::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionDefineFunction2&>(source);
    FunctionName = other.FunctionName;
    Parameters.insert(Parameters.end(), other.Parameters.begin(), other.Parameters.end());
    RegisterCount = other.RegisterCount;
    PreloadArguments = other.PreloadArguments;
    PreloadGlobal = other.PreloadGlobal;
    PreloadParent = other.PreloadParent;
    PreloadRoot = other.PreloadRoot;
    PreloadSuper = other.PreloadSuper;
    PreloadThis = other.PreloadThis;
    SuppressArguments = other.SuppressArguments;
    SuppressSuper = other.SuppressSuper;
    SuppressThis = other.SuppressThis;
    HasCodeSize = other.HasCodeSize;
    if (other.HasCodeSize) CodeSize = other.CodeSize;
}

void TSWFActionDefineFunction2::ReadBody(TBitsEngine& engine) {
    FunctionName = engine.ReadString();
    const uint16_t count = ReadCount(engine, 2, "a function's parameter list");
    // The register count and flags stand between the parameter count and the parameters, and the
    // count must be known before the loop can check each register against it.
    RegisterCount = engine.ReadByte();
    const uint8_t flags = engine.ReadByte();
    // Each mask picks one bit, and WriteBody must use the same ones. A byte of 0x2A sets
    // SuppressSuper (0x20), SuppressArguments (0x08) and SuppressThis (0x02), and those three
    // flags give 0x2A again.
    PreloadParent = flags & 0x80;
    PreloadRoot = flags & 0x40;
    SuppressSuper = flags & 0x20;
    PreloadSuper = flags & 0x10;
    SuppressArguments = flags & 0x08;
    PreloadArguments = flags & 0x04;
    SuppressThis = flags & 0x02;
    PreloadThis = flags & 0x01;
    // Only the lowest bit of this second flag byte is kept; WriteBody writes the other seven as 0.
    PreloadGlobal = engine.ReadByte() & 0x01;
    for (uint16_t i = 0; i < count; ++i) {
        TSWFRegisterParam param;
        param.Register = engine.ReadByte();
        param.Name = engine.ReadString();
        // Registers count from 0, so a function with 4 has 1 to 3 to give to parameters, and 4 is
        // refused. Register 0 passes whatever the count, as it marks a parameter not kept in a
        // register.
        if (param.Register != 0 && param.Register >= RegisterCount) {
            throw FormatError("parameter \"" + param.Name + "\" is stored in register " +
                              std::to_string(param.Register) + " of a function with " +
                              std::to_string(RegisterCount) + " registers");
        }
        Parameters.push_back(std::move(param));
    }
    SetCodeSize(engine.ReadWord());
}

void TSWFActionDefineFunction2::WriteBody(TBitsEngine& engine) {
    if (Parameters.size() > UINT16_MAX) throw ValueError("a function has at most 65535 parameters");
    // The same rule as in ReadBody, repeated because actions can also be built or edited in
    // memory. It raises ValueError, as the fault is in the given values and not in a file.
    for (const auto& param : Parameters) {
        if (param.Register != 0 && param.Register >= RegisterCount) {
            throw ValueError("parameter \"" + param.Name + "\" is given register " +
                                        std::to_string(param.Register) + " of a function with " +
                                        std::to_string(RegisterCount) + " registers");
        }
    }
    engine.WriteString(FunctionName, "function name");
    engine.WriteWord(static_cast<uint16_t>(Parameters.size()));
    engine.WriteByte(RegisterCount);
    engine.WriteByte(static_cast<uint8_t>((PreloadParent ? 0x80 : 0) | (PreloadRoot ? 0x40 : 0) |
                                          (SuppressSuper ? 0x20 : 0) | (PreloadSuper ? 0x10 : 0) |
                                          (SuppressArguments ? 0x08 : 0) | (PreloadArguments ? 0x04 : 0) |
                                          (SuppressThis ? 0x02 : 0) | (PreloadThis ? 0x01 : 0)));
    engine.WriteByte(PreloadGlobal ? 0x01 : 0x00);
    for (const auto& param : Parameters) {
        engine.WriteByte(param.Register);
        engine.WriteString(param.Name, "DefineFunction2 parameter");
    }
    WriteReferringField(engine, "CodeSize", StartPosition, HasCodeSize, CodeSize, Marker.Peek(), false);
}

void TSWFActionDefineFunction2::WriteAction(TBitsEngine& engine) {
    StartPosition = RecordStart(engine);
    TSWFAction::WriteAction(engine);
}

std::vector<TSWFMarkerField> TSWFActionDefineFunction2::MarkerFields() {
    return {{&Marker, HasCodeSize, CodeSize, CodeSize, "Label", "CodeSize"}};
}

// --- With -------------------------------------------------------------------------------------

void TSWFActionWith::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionWith&>(source);
    // The flag is always copied, so a copy of a With sized by its marker is sized by a marker too.
    HasSize = other.HasSize;
    if (other.HasSize) Size = other.Size;
}

void TSWFActionWith::ReadBody(TBitsEngine& engine) { SetSize(engine.ReadWord()); }

void TSWFActionWith::WriteBody(TBitsEngine& engine) {
    WriteReferringField(engine, "Size", StartPosition, HasSize, Size, Marker.Peek(), false);
}

void TSWFActionWith::WriteAction(TBitsEngine& engine) {
    StartPosition = RecordStart(engine);
    TSWFAction::WriteAction(engine);
}

std::vector<TSWFMarkerField> TSWFActionWith::MarkerFields() {
    return {{&Marker, HasSize, Size, Size, "Label", "Size"}};
}

// --- Try -----------------------------------------------------------------------------------------

void TSWFActionTry::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto& other = dynamic_cast<const TSWFActionTry&>(source);
    CatchName = other.CatchName;
    HasSizes = other.HasSizes;
    CatchBlock = other.CatchBlock;
    CatchInRegister = other.CatchInRegister;
    CatchRegister = other.CatchRegister;
    FinallyBlock = other.FinallyBlock;
    // One flag covers all three sizes: either all are fixed numbers or all come from markers.
    if (other.HasSizes) {
        TrySize = other.TrySize;
        CatchSize = other.CatchSize;
        FinallySize = other.FinallySize;
    }
}

void TSWFActionTry::ReadBody(TBitsEngine& engine) {
    const uint8_t flags = engine.ReadByte();
    CatchInRegister = flags & 0x04;
    FinallyBlock = flags & 0x02;
    CatchBlock = flags & 0x01;
    // The three sizes are in the record even when the flags say there is no catch or finally
    // block, so they are read without a test.
    SetTrySize(engine.ReadWord());
    SetCatchSize(engine.ReadWord());
    SetFinallySize(engine.ReadWord());
    // One flag decides what the last field is: a single register byte or a string. WriteBody has
    // to choose by the same flag, or the record could not be read back.
    if (CatchInRegister) {
        CatchRegister = engine.ReadByte();
    } else {
        CatchName = engine.ReadString();
    }
}

void TSWFActionTry::WriteBody(TBitsEngine& engine) {
    engine.WriteByte(static_cast<uint8_t>((CatchInRegister ? 0x04 : 0) | (FinallyBlock ? 0x02 : 0) |
                                          (CatchBlock ? 0x01 : 0)));
    // Fixed sizes go out as they stand, whatever the block flags say. In the marker case below, a
    // block that is switched off gets a size of 0.
    if (HasSizes) {
        engine.WriteWord(TrySize);
        engine.WriteWord(CatchSize);
        engine.WriteWord(FinallySize);
    } else {
        // The sizes are unsigned and count forward, so a backward marker cannot be expressed. All
        // three markers are tested, even that of a block that is switched off.
        for (TSWFOffsetMarker* marker : {TryMarker.Peek(), CatchMarker.Peek(), FinallyMarker.Peek()}) {
            if (marker && marker->Active && marker->Backward) {
                throw ValueError("the markers of a Try stand after its blocks; one is marked backward");
            }
        }
        const auto active = [](const TSWFOffsetMarker* m) { return m && m->Active; };
        TSWFOffsetMarker* tryMarker = TryMarker.Peek();
        // Blocks lie one behind another, and each size counts from the end of the block before it.
        // The first of those ends is the try marker, so without it the others have nothing to
        // count from.
        if (!active(tryMarker) && ((CatchBlock && active(CatchMarker.Peek())) ||
                                   (FinallyBlock && active(FinallyMarker.Peek())))) {
            throw ValueError("a Try's catch and finally markers count from its try marker, which is missing");
        }
        WriteReferringField(engine, "TrySize", StartPosition, false, TrySize, tryMarker, false);
        // Left null when there is no catch block or its marker is inactive, so that the finally
        // size below falls back to the try marker.
        TSWFOffsetMarker* catchMarker = CatchBlock && active(CatchMarker.Peek()) ? CatchMarker.Peek() : nullptr;
        if (CatchBlock) {
            WriteReferringField(engine, "CatchSize", StartPosition, false, CatchSize, catchMarker, false, tryMarker);
        } else {
            engine.WriteWord(0);
        }
        if (FinallyBlock) {
            // The finally block starts where the catch block ends, or directly after the try block
            // if there is no catch marker.
            WriteReferringField(engine, "FinallySize", StartPosition, false, FinallySize, FinallyMarker.Peek(), false,
                                catchMarker ? catchMarker : tryMarker);
        } else {
            engine.WriteWord(0);
        }
    }
    if (CatchInRegister) {
        engine.WriteByte(CatchRegister);
    } else {
        engine.WriteString(CatchName, "Try CatchName");
    }
}

void TSWFActionTry::WriteAction(TBitsEngine& engine) {
    StartPosition = RecordStart(engine);
    TSWFAction::WriteAction(engine);
    // The try block is measured from the end of the record, which is known
    // only now; its marker's patch comes later.
    TSWFOffsetMarker* marker = TryMarker.Peek();
    // The size field is followed by the catch name, so WriteBody cannot know where the record
    // ends. A record starting at 100 with the name "e" has 9 body bytes and ends at 112, which
    // becomes the base. Only an armed marker is given one.
    if (!HasSizes && marker && marker->Armed) marker->BasePosition = static_cast<int64_t>(engine.Stream.Position());
}

// The fourth value of each entry is the block's end counted from the end of the record, so the
// sizes add up. Sizes of 10, 20 and 5 give 10, 30 and 35. Blocks that are switched off get no
// entry.
std::vector<TSWFMarkerField> TSWFActionTry::MarkerFields() {
    std::vector<TSWFMarkerField> fields = {{&TryMarker, HasSizes, TrySize, TrySize, "TryLabel", "TrySize"}};
    if (CatchBlock) {
        fields.push_back({&CatchMarker, HasSizes, CatchSize, int64_t{TrySize} + CatchSize, "CatchLabel", "CatchSize"});
    }
    if (FinallyBlock) {
        fields.push_back({&FinallyMarker, HasSizes, FinallySize, int64_t{TrySize} + CatchSize + FinallySize,
                          "FinallyLabel", "FinallySize"});
    }
    return fields;
}

// --- StoreRegister -------------------------------------------------------------------------------------

void TSWFActionStoreRegister::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    Register = dynamic_cast<const TSWFActionStoreRegister&>(source).Register;
}

// --- fields ----------------------------------------------------------------------------

void TSWFActionConstantPool::Fields(FieldVisitor& v) { StoredTexts(v, "Constants", Constants); }

void TSWFActionDefineFunction::Fields(FieldVisitor& v) {
    StoredText(v, "FunctionName", FunctionName);
    StoredTexts(v, "Params", Params);
    // HasCodeSize goes along with the number, since it tells whether the size is fixed or left to
    // the marker.
    StoredNumberField(v, "CodeSize", CodeSize, HasCodeSize);
}

void TSWFActionDefineFunction2::Fields(FieldVisitor& v) {
    StoredText(v, "FunctionName", FunctionName);
    Field(v, "RegisterCount", RegisterCount);
    // Names and flags are paired in one list, in the order of their bits from 0x80 down to 0x01,
    // with the flag of the second byte last.
    for (auto [name, flag] : std::initializer_list<std::pair<const char*, bool*>>{
             {"PreloadParent", &PreloadParent}, {"PreloadRoot", &PreloadRoot},
             {"SuppressSuper", &SuppressSuper}, {"PreloadSuper", &PreloadSuper},
             {"SuppressArguments", &SuppressArguments}, {"PreloadArguments", &PreloadArguments},
             {"SuppressThis", &SuppressThis}, {"PreloadThis", &PreloadThis},
             {"PreloadGlobal", &PreloadGlobal}}) {
        Field(v, name, *flag);
    }
    // Elements are reached by index on each call, not through a kept reference, as resizing the
    // vector may move them. Registers are not checked against RegisterCount here; WriteBody does
    // that.
    v.List("Parameters", Parameters.size(), Resizer(Parameters), [this](FieldVisitor& e, size_t i) {
        Field(e, "Register", Parameters[i].Register);
        StoredText(e, "ParamName", Parameters[i].Name);
    });
    StoredNumberField(v, "CodeSize", CodeSize, HasCodeSize);
}

void TSWFActionWith::Fields(FieldVisitor& v) { StoredNumberField(v, "Size", Size, HasSize); }

void TSWFActionTry::Fields(FieldVisitor& v) {
    Field(v, "CatchBlock", CatchBlock);
    Field(v, "FinallyBlock", FinallyBlock);
    Field(v, "CatchInRegister", CatchInRegister);
    // The three sizes go together: given, all are written as they stand.
    if (v.Building()) HasSizes = v.Present("TrySize", false);
    // When building without a TrySize, the other two sizes are not looked at and the markers
    // decide. When not building, the sizes are visited even if they are not fixed.
    if (HasSizes || !v.Building()) {
        Field(v, "TrySize", TrySize);
        Field(v, "CatchSize", CatchSize);
        Field(v, "FinallySize", FinallySize);
    }
    // CatchInRegister was visited above, so this already goes by the new value when building.
    if (CatchInRegister) {
        Field(v, "CatchRegister", CatchRegister);
    } else {
        StoredText(v, "CatchName", CatchName);
    }
}

void TSWFActionStoreRegister::Fields(FieldVisitor& v) { Field(v, "Register", Register); }

}  // namespace marblewick
