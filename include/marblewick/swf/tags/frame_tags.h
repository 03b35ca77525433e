// Timeline control tags: SetBackgroundColor, FrameLabel, ShowFrame.
#pragma once

#include <string>

#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFSetBackgroundColor : public TSWFObject {
public:
    TSWFSetBackgroundColor() : TSWFObject(tagSetBackgroundColor) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    TSWFRGB Color;
};

class TSWFFrameLabel : public TSWFObject {
public:
    explicit TSWFFrameLabel(std::string name = {}) : TSWFObject(tagFrameLabel), Name(std::move(name)) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return NamedAnchor ? 6 : 3; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    bool NamedAnchor = false;
    std::string Name;  // UTF-8, stored as every string of the file is
};

// Ends a frame; its body is empty.
class TSWFShowFrame : public TSWFObject {
public:
    TSWFShowFrame() : TSWFObject(tagShowFrame) {}
    void Fields(FieldVisitor&) override {}
};

}  // namespace marblewick
