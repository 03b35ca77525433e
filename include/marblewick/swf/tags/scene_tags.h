// The scenes of the main timeline and the labels of its frames, as the
// authoring tool saw them (players of ActionScript 3 movies read them; the
// frames themselves are unchanged).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

struct TSWFSceneOrLabel {
    uint32_t Frame = 0;  // a scene's first frame, or the labelled frame (0-based)
    std::string Name;
    bool operator==(const TSWFSceneOrLabel&) const = default;
};

class TSWFDefineSceneAndFrameLabelData : public TSWFObject {
public:
    TSWFDefineSceneAndFrameLabelData() : TSWFObject(tagDefineSceneAndFrameLabelData) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 9; }
    // Counts and frames are variable-length integers of up to five bytes;
    // a count the body cannot hold runs into its end (FormatError).
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    std::vector<TSWFSceneOrLabel> Scenes;  // Frame is the scene's offset
    std::vector<TSWFSceneOrLabel> FrameLabels;
};

// The variable-length unsigned integer of these records: seven bits a byte,
// low bits first, the top bit set on every byte but the last; at most five
// bytes, of which the fifth gives the top four bits.
uint32_t ReadEncodedU32(TBitsEngine& engine);
void WriteEncodedU32(TBitsEngine& engine, uint32_t value);

}  // namespace marblewick
