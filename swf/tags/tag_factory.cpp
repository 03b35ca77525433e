#include <marblewick/swf/tags/tag_factory.h>

#include <map>

#include <marblewick/swf/tags/bitmap_tags.h>
#include <marblewick/swf/tags/do_action.h>
#include <marblewick/swf/tags/edit_text.h>
#include <marblewick/swf/tags/font_tags.h>
#include <marblewick/swf/tags/frame_tags.h>
#include <marblewick/swf/tags/place_object.h>
#include <marblewick/swf/tags/protect.h>
#include <marblewick/swf/tags/shape_tags.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/sprite_tags.h>
#include <marblewick/swf/tags/text_tags.h>
#include <marblewick/swf/tags/video_tags.h>

namespace marblewick {

std::unique_ptr<TSWFObject> CreateTagByCode(uint16_t code) {
    switch (code) {
        case tagShowFrame:
            return std::make_unique<TSWFShowFrame>();
        case tagDefineShape:
            return std::make_unique<TSWFDefineShape>();
        case tagDefineShape2:
            return std::make_unique<TSWFDefineShape2>();
        case tagDefineShape3:
            return std::make_unique<TSWFDefineShape3>();
        case tagDefineBitsLossless:
            return std::make_unique<TSWFDefineBitsLossless>();
        case tagDefineBitsLossless2:
            return std::make_unique<TSWFDefineBitsLossless2>();
        case tagDefineBitsJPEG2:
            return std::make_unique<TSWFDefineBitsJPEG2>();
        case tagDefineSprite:
            return std::make_unique<TSWFDefineSprite>();
        case tagSetBackgroundColor:
            return std::make_unique<TSWFSetBackgroundColor>();
        case tagFrameLabel:
            return std::make_unique<TSWFFrameLabel>();
        case tagDefineFont:
            return std::make_unique<TSWFDefineFont>();
        case tagDefineFont2:
            return std::make_unique<TSWFDefineFont2>();
        case tagDefineText:
            return std::make_unique<TSWFDefineText>();
        case tagDefineText2:
            return std::make_unique<TSWFDefineText2>();
        case tagPlaceObject2:
            return std::make_unique<TSWFPlaceObject2>();
        case tagDefineEditText:
            return std::make_unique<TSWFDefineEditText>();
        case tagDefineSound:
            return std::make_unique<TSWFDefineSound>();
        case tagStartSound:
            return std::make_unique<TSWFStartSound>();
        case tagSoundStreamHead:
            return std::make_unique<TSWFSoundStreamHead>();
        case tagSoundStreamHead2:
            return std::make_unique<TSWFSoundStreamHead2>();
        case tagSoundStreamBlock:
            return std::make_unique<TSWFSoundStreamBlock>();
        case tagProtect:
            return std::make_unique<TSWFProtect>();
        case tagDoAction:
            return std::make_unique<TSWFDoAction>();
        case tagDefineVideoStream:
            return std::make_unique<TSWFDefineVideoStream>();
        case tagVideoFrame:
            return std::make_unique<TSWFVideoFrame>();
        default:
            return nullptr;
    }
}

std::unique_ptr<TSWFObject> CreateTagForReading(uint16_t code) {
    auto tag = CreateTagByCode(code);
    if (auto* place = dynamic_cast<TSWFPlaceObject2*>(tag.get())) place->ParseActions = true;
    if (auto* script = dynamic_cast<TSWFDoAction*>(tag.get())) script->ParseActions = true;
    return tag;
}

std::string TagCodeName(uint16_t code) {
    static const std::map<uint16_t, const char*> names = {
        {0, "End"}, {1, "ShowFrame"}, {2, "DefineShape"}, {4, "PlaceObject"}, {5, "RemoveObject"},
        {6, "DefineBits"}, {7, "DefineButton"}, {8, "JPEGTables"}, {9, "SetBackgroundColor"},
        {10, "DefineFont"}, {11, "DefineText"}, {12, "DoAction"}, {13, "DefineFontInfo"},
        {14, "DefineSound"}, {15, "StartSound"}, {17, "DefineButtonSound"}, {18, "SoundStreamHead"},
        {19, "SoundStreamBlock"}, {20, "DefineBitsLossless"}, {21, "DefineBitsJPEG2"},
        {22, "DefineShape2"}, {23, "DefineButtonCxform"}, {24, "Protect"}, {26, "PlaceObject2"},
        {28, "RemoveObject2"}, {32, "DefineShape3"}, {33, "DefineText2"}, {34, "DefineButton2"},
        {35, "DefineBitsJPEG3"}, {36, "DefineBitsLossless2"}, {37, "DefineEditText"},
        {39, "DefineSprite"}, {41, "ProductInfo"}, {43, "FrameLabel"}, {45, "SoundStreamHead2"},
        {46, "DefineMorphShape"}, {48, "DefineFont2"}, {56, "ExportAssets"}, {57, "ImportAssets"},
        {58, "EnableDebugger"}, {59, "DoInitAction"}, {60, "DefineVideoStream"}, {61, "VideoFrame"},
        {62, "DefineFontInfo2"}, {63, "DebugID"}, {64, "EnableDebugger2"}, {65, "ScriptLimits"},
        {66, "SetTabIndex"}, {69, "FileAttributes"}, {70, "PlaceObject3"}, {71, "ImportAssets2"},
        {73, "DefineFontAlignZones"}, {74, "CSMTextSettings"}, {75, "DefineFont3"},
        {76, "SymbolClass"}, {77, "Metadata"}, {78, "DefineScalingGrid"}, {82, "DoABC"},
        {83, "DefineShape4"}, {84, "DefineMorphShape2"}, {86, "DefineSceneAndFrameLabelData"},
        {87, "DefineBinaryData"}, {88, "DefineFontName"}, {89, "StartSound2"},
        {90, "DefineBitsJPEG4"}, {91, "DefineFont4"}, {93, "EnableTelemetry"},
    };
    const auto found = names.find(code);
    return found == names.end() ? "Unknown" : found->second;
}

}  // namespace marblewick
