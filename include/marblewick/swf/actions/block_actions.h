// Function, block and register actions: the constant pool, DefineFunction
// and DefineFunction2, the With and Try blocks, and StoreRegister. Block
// sizes are stored numbers or come from offset markers placed after the
// block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <marblewick/swf/actions/offset_marker.h>

namespace marblewick {

class TSWFActionConstantPool : public TSWFAction5 {
public:
    static constexpr uint8_t kCode = 0x88;
    TSWFActionConstantPool() : TSWFAction5(kCode) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    std::vector<std::string> Constants;  // UTF-8 texts
};

class TSWFActionDefineFunction : public TSWFAction5 {
public:
    static constexpr uint8_t kCode = 0x9B;
    TSWFActionDefineFunction() : TSWFAction5(kCode) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    void WriteAction(TBitsEngine& engine) override;
    std::vector<TSWFMarkerField> MarkerFields() override;

    void SetCodeSize(uint16_t size) {
        CodeSize = size;
        HasCodeSize = true;
    }
    // The marker after the function's last action, created on first use.
    TSWFOffsetMarker* GetMarker() { return Marker.Get(); }

    uint16_t CodeSize = 0;
    TSWFMarkerRef Marker;
    std::string FunctionName;
    std::vector<std::string> Params;
    bool HasCodeSize = false;
    int64_t StartPosition = 0;
};

// A parameter of DefineFunction2: its name, and the register it is stored
// in (0: none, the name is a local variable).
struct TSWFRegisterParam {
    uint8_t Register = 0;
    std::string Name;
    bool operator==(const TSWFRegisterParam&) const = default;
};

class TSWFActionDefineFunction2 : public TSWFAction7 {
public:
    static constexpr uint8_t kCode = 0x8E;
    TSWFActionDefineFunction2() : TSWFAction7(kCode) {}
    void Assign(const TSWFAction& source) override;
    // Throws FormatError for a parameter register at or above RegisterCount.
    void ReadBody(TBitsEngine& engine) override;
    // Throws ValueError for a parameter register at or above
    // RegisterCount, which no reader accepts.
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    void WriteAction(TBitsEngine& engine) override;
    std::vector<TSWFMarkerField> MarkerFields() override;

    void SetCodeSize(uint16_t size) {
        CodeSize = size;
        HasCodeSize = true;
    }
    TSWFOffsetMarker* GetMarker() { return Marker.Get(); }
    void AddParameter(const std::string& name, uint8_t reg) { Parameters.push_back({reg, name}); }

    uint16_t CodeSize = 0;
    TSWFMarkerRef Marker;
    std::string FunctionName;
    std::vector<TSWFRegisterParam> Parameters;
    bool PreloadArguments = false;
    bool PreloadGlobal = false;
    bool PreloadParent = false;
    bool PreloadRoot = false;
    bool PreloadSuper = false;
    bool PreloadThis = false;
    uint8_t RegisterCount = 0;
    bool HasCodeSize = false;
    bool SuppressArguments = false;
    bool SuppressSuper = false;
    bool SuppressThis = false;
    int64_t StartPosition = 0;
};

class TSWFActionWith : public TSWFAction5 {
public:
    static constexpr uint8_t kCode = 0x94;
    TSWFActionWith() : TSWFAction5(kCode) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    void WriteAction(TBitsEngine& engine) override;
    std::vector<TSWFMarkerField> MarkerFields() override;

    void SetSize(uint16_t size) {
        Size = size;
        HasSize = true;
    }
    TSWFOffsetMarker* GetMarker() { return Marker.Get(); }

    uint16_t Size = 0;
    TSWFMarkerRef Marker;
    bool HasSize = false;
    int64_t StartPosition = 0;
};

// try { TrySize bytes } catch { CatchSize bytes } finally { FinallySize
// bytes }: the three blocks follow the record one after the other. Through
// markers, TryMarker stands after the try block, CatchMarker after the catch
// block and FinallyMarker after the finally block.
class TSWFActionTry : public TSWFAction7 {
public:
    static constexpr uint8_t kCode = 0x8F;
    TSWFActionTry() : TSWFAction7(kCode) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    void WriteAction(TBitsEngine& engine) override;
    std::vector<TSWFMarkerField> MarkerFields() override;

    void SetTrySize(uint16_t size) {
        TrySize = size;
        HasSizes = true;
    }
    void SetCatchSize(uint16_t size) {
        CatchSize = size;
        HasSizes = true;
    }
    void SetFinallySize(uint16_t size) {
        FinallySize = size;
        HasSizes = true;
    }
    TSWFOffsetMarker* GetTryMarker() { return TryMarker.Get(); }
    TSWFOffsetMarker* GetCatchMarker() { return CatchMarker.Get(); }
    TSWFOffsetMarker* GetFinallyMarker() { return FinallyMarker.Get(); }

    bool CatchBlock = false;
    bool CatchInRegister = false;
    std::string CatchName;
    uint8_t CatchRegister = 0;
    uint16_t CatchSize = 0;
    TSWFMarkerRef CatchMarker;
    bool FinallyBlock = false;
    uint16_t FinallySize = 0;
    TSWFMarkerRef FinallyMarker;
    bool HasSizes = false;
    uint16_t TrySize = 0;
    TSWFMarkerRef TryMarker;
    int64_t StartPosition = 0;
};

class TSWFActionStoreRegister : public TSWFAction5 {
public:
    static constexpr uint8_t kCode = 0x87;
    explicit TSWFActionStoreRegister(uint8_t reg = 0) : TSWFAction5(kCode), Register(reg) {}
    void Assign(const TSWFAction& source) override;
    void ReadBody(TBitsEngine& engine) override { Register = engine.ReadByte(); }
    void WriteBody(TBitsEngine& engine) override { engine.WriteByte(Register); }
    void Fields(FieldVisitor& v) override;

    uint8_t Register = 0;
};

}  // namespace marblewick
