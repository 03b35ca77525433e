// The table of SWF tags: every tag code the format defines up to version
// 10, one row each, read by everything that goes from a code to a tag: the
// TagCode enumeration, the tag factory, the names, and the fuzz targets.
// Adding a tag to the library is one record class and its row here.
//
// Each row is X(code, name, class, inSprite, longHeader): the format's name
// of the tag; the class that reads, writes and describes it (void: none yet,
// so it is kept as raw bytes); whether a sprite may hold it (its control
// tags); and whether writers give it the long record header whatever the
// size of its body.
#pragma once

#define MARBLEWICK_SWF_TAGS(X) \
    X(  0, End,                          void,                    false, false) \
    X(  1, ShowFrame,                    TSWFShowFrame,           true , false) \
    X(  2, DefineShape,                  TSWFDefineShape,         false, false) \
    X(  4, PlaceObject,                  TSWFPlaceObject,         true , false) \
    X(  5, RemoveObject,                 TSWFRemoveObject,        true , false) \
    X(  6, DefineBits,                   TSWFDefineBits,          false, false) \
    X(  7, DefineButton,                 TSWFDefineButton,        false, false) \
    X(  8, JPEGTables,                   TSWFJPEGTables,          false, false) \
    X(  9, SetBackgroundColor,           TSWFSetBackgroundColor,  false, false) \
    X( 10, DefineFont,                   TSWFDefineFont,          false, false) \
    X( 11, DefineText,                   TSWFDefineText,          false, false) \
    X( 12, DoAction,                     TSWFDoAction,            true , false) \
    X( 13, DefineFontInfo,               TSWFDefineFontInfo,      false, false) \
    X( 14, DefineSound,                  TSWFDefineSound,         false, false) \
    X( 15, StartSound,                   TSWFStartSound,          true , false) \
    X( 17, DefineButtonSound,            TSWFDefineButtonSound,   false, false) \
    X( 18, SoundStreamHead,              TSWFSoundStreamHead,     true , false) \
    X( 19, SoundStreamBlock,             TSWFSoundStreamBlock,    true , false) \
    X( 20, DefineBitsLossless,           TSWFDefineBitsLossless,  false, true ) \
    X( 21, DefineBitsJPEG2,              TSWFDefineBitsJPEG2,     false, false) \
    X( 22, DefineShape2,                 TSWFDefineShape2,        false, false) \
    X( 23, DefineButtonCxform,           TSWFDefineButtonCxform,  false, false) \
    X( 24, Protect,                      TSWFProtect,             false, false) \
    X( 26, PlaceObject2,                 TSWFPlaceObject2,        true , false) \
    X( 28, RemoveObject2,                TSWFRemoveObject2,       true , false) \
    X( 32, DefineShape3,                 TSWFDefineShape3,        false, false) \
    X( 33, DefineText2,                  TSWFDefineText2,         false, false) \
    X( 34, DefineButton2,                TSWFDefineButton2,       false, false) \
    X( 35, DefineBitsJPEG3,              TSWFDefineBitsJPEG3,     false, false) \
    X( 36, DefineBitsLossless2,          TSWFDefineBitsLossless2, false, true ) \
    X( 37, DefineEditText,               TSWFDefineEditText,      false, false) \
    X( 39, DefineSprite,                 TSWFDefineSprite,        false, false) \
    X( 41, ProductInfo,                  TSWFProductInfo,         false, false) \
    X( 43, FrameLabel,                   TSWFFrameLabel,          true , false) \
    X( 45, SoundStreamHead2,             TSWFSoundStreamHead2,    true , false) \
    X( 46, DefineMorphShape,             TSWFDefineMorphShape,    false, false) \
    X( 48, DefineFont2,                  TSWFDefineFont2,         false, false) \
    X( 56, ExportAssets,                 TSWFExportAssets,        false, false) \
    X( 57, ImportAssets,                 TSWFImportAssets,        false, false) \
    X( 58, EnableDebugger,               TSWFEnableDebugger,      false, false) \
    X( 59, DoInitAction,                 TSWFDoInitAction,        false, false) \
    X( 60, DefineVideoStream,            TSWFDefineVideoStream,   false, true ) \
    X( 61, VideoFrame,                   TSWFVideoFrame,          false, false) \
    X( 62, DefineFontInfo2,              TSWFDefineFontInfo2,     false, false) \
    X( 63, DebugID,                      TSWFDebugID,             false, false) \
    X( 64, EnableDebugger2,              TSWFEnableDebugger2,     false, false) \
    X( 65, ScriptLimits,                 TSWFScriptLimits,        false, false) \
    X( 66, SetTabIndex,                  TSWFSetTabIndex,         false, false) \
    X( 69, FileAttributes,               TSWFFileAttributes,      false, false) \
    X( 70, PlaceObject3,                 TSWFPlaceObject3,        true , false) \
    X( 71, ImportAssets2,                TSWFImportAssets2,       false, false) \
    X( 72, DoABCWithoutFlags,            TSWFDoABCWithoutFlags,   false, false) \
    X( 73, DefineFontAlignZones,         TSWFDefineFontAlignZones, false, false) \
    X( 74, CSMTextSettings,              TSWFCSMTextSettings,     false, false) \
    X( 75, DefineFont3,                  TSWFDefineFont3,         false, false) \
    X( 76, SymbolClass,                  TSWFSymbolClass,         false, false) \
    X( 77, Metadata,                     TSWFMetadata,            false, false) \
    X( 78, DefineScalingGrid,            TSWFDefineScalingGrid,   false, false) \
    X( 82, DoABC,                        TSWFDoABC,               false, false) \
    X( 83, DefineShape4,                 TSWFDefineShape4,        false, false) \
    X( 84, DefineMorphShape2,            TSWFDefineMorphShape2,   false, false) \
    X( 86, DefineSceneAndFrameLabelData, TSWFDefineSceneAndFrameLabelData, false, false) \
    X( 87, DefineBinaryData,             TSWFDefineBinaryData,    false, false) \
    X( 88, DefineFontName,               TSWFDefineFontName,      false, false) \
    X( 89, StartSound2,                  TSWFStartSound2,         true , false) \
    X( 90, DefineBitsJPEG4,              TSWFDefineBitsJPEG4,     false, false) \
    X( 91, DefineFont4,                  TSWFDefineFont4,         false, false) \
    X( 93, EnableTelemetry,              TSWFEnableTelemetry,     false, false)
