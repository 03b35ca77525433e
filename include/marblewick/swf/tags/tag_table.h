// The table of SWF tags: every tag code the format defines up to version
// 10, one row each, read by everything that goes from a code to a tag: the
// TagCode enumeration, the tag factory, the names, and the fuzz targets.
// Adding a tag to the library is one record class and its row here.
//
// Each row is X(code, name, class, inSprite): the format's name of the tag;
// the class that reads, writes and describes it (void: none yet, so it is
// kept as raw bytes); and whether a sprite may hold it (its control tags).
#pragma once

#define MARBLEWICK_SWF_TAGS(X) \
    X(  0, End,                          void,                    false) \
    X(  1, ShowFrame,                    TSWFShowFrame,           true ) \
    X(  2, DefineShape,                  TSWFDefineShape,         false) \
    X(  4, PlaceObject,                  void,                    true ) \
    X(  5, RemoveObject,                 void,                    true ) \
    X(  6, DefineBits,                   void,                    false) \
    X(  7, DefineButton,                 void,                    false) \
    X(  8, JPEGTables,                   void,                    false) \
    X(  9, SetBackgroundColor,           TSWFSetBackgroundColor,  false) \
    X( 10, DefineFont,                   TSWFDefineFont,          false) \
    X( 11, DefineText,                   TSWFDefineText,          false) \
    X( 12, DoAction,                     TSWFDoAction,            true ) \
    X( 13, DefineFontInfo,               void,                    false) \
    X( 14, DefineSound,                  TSWFDefineSound,         false) \
    X( 15, StartSound,                   TSWFStartSound,          true ) \
    X( 17, DefineButtonSound,            void,                    false) \
    X( 18, SoundStreamHead,              TSWFSoundStreamHead,     true ) \
    X( 19, SoundStreamBlock,             TSWFSoundStreamBlock,    true ) \
    X( 20, DefineBitsLossless,           TSWFDefineBitsLossless,  false) \
    X( 21, DefineBitsJPEG2,              TSWFDefineBitsJPEG2,     false) \
    X( 22, DefineShape2,                 TSWFDefineShape2,        false) \
    X( 23, DefineButtonCxform,           void,                    false) \
    X( 24, Protect,                      TSWFProtect,             false) \
    X( 26, PlaceObject2,                 TSWFPlaceObject2,        true ) \
    X( 28, RemoveObject2,                void,                    true ) \
    X( 32, DefineShape3,                 TSWFDefineShape3,        false) \
    X( 33, DefineText2,                  TSWFDefineText2,         false) \
    X( 34, DefineButton2,                void,                    false) \
    X( 35, DefineBitsJPEG3,              void,                    false) \
    X( 36, DefineBitsLossless2,          TSWFDefineBitsLossless2, false) \
    X( 37, DefineEditText,               TSWFDefineEditText,      false) \
    X( 39, DefineSprite,                 TSWFDefineSprite,        false) \
    X( 41, ProductInfo,                  void,                    false) \
    X( 43, FrameLabel,                   TSWFFrameLabel,          true ) \
    X( 45, SoundStreamHead2,             TSWFSoundStreamHead2,    true ) \
    X( 46, DefineMorphShape,             void,                    false) \
    X( 48, DefineFont2,                  TSWFDefineFont2,         false) \
    X( 56, ExportAssets,                 void,                    false) \
    X( 57, ImportAssets,                 void,                    false) \
    X( 58, EnableDebugger,               void,                    false) \
    X( 59, DoInitAction,                 void,                    false) \
    X( 60, DefineVideoStream,            TSWFDefineVideoStream,   false) \
    X( 61, VideoFrame,                   TSWFVideoFrame,          false) \
    X( 62, DefineFontInfo2,              void,                    false) \
    X( 63, DebugID,                      void,                    false) \
    X( 64, EnableDebugger2,              void,                    false) \
    X( 65, ScriptLimits,                 void,                    false) \
    X( 66, SetTabIndex,                  void,                    false) \
    X( 69, FileAttributes,               void,                    false) \
    X( 70, PlaceObject3,                 void,                    true ) \
    X( 71, ImportAssets2,                void,                    false) \
    X( 73, DefineFontAlignZones,         void,                    false) \
    X( 74, CSMTextSettings,              void,                    false) \
    X( 75, DefineFont3,                  void,                    false) \
    X( 76, SymbolClass,                  void,                    false) \
    X( 77, Metadata,                     void,                    false) \
    X( 78, DefineScalingGrid,            void,                    false) \
    X( 82, DoABC,                        void,                    false) \
    X( 83, DefineShape4,                 void,                    false) \
    X( 84, DefineMorphShape2,            void,                    false) \
    X( 86, DefineSceneAndFrameLabelData, void,                    false) \
    X( 87, DefineBinaryData,             void,                    false) \
    X( 88, DefineFontName,               void,                    false) \
    X( 89, StartSound2,                  void,                    true ) \
    X( 90, DefineBitsJPEG4,              void,                    false) \
    X( 91, DefineFont4,                  void,                    false) \
    X( 93, EnableTelemetry,              void,                    false)
