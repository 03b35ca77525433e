// Actions without fields: every one-byte action, and Call, the long one
// whose body is empty.
#pragma once

#include <marblewick/swf/actions/action_record.h>

namespace marblewick {

// Turns an action code and a base class into a complete action type, so that an action with no
// data of its own needs just an alias. The template adds no fields and overrides nothing, so
// copying, reading, writing and the version rules of such an action are whatever Family gives it.
// Choosing Family is therefore the decision that matters when adding an alias: Add with 0x0A sits
// on TSWFAction4, while Add2 with 0x47 sits on TSWFAction5. Each distinct pair of arguments is a
// separate class, and two aliases with the same pair would name one and the same type.
template <uint8_t Code, typename Family>
class TSWFSimpleAction : public Family {
public:
    // Repeats the template argument under the name that the hand-written actions such as
    // TSWFActionJump also use, so code that is generic over action types can read T::kCode without
    // creating an object. TSWFActionPlay::kCode, for instance, is 0x06. Being static constexpr, it
    // is implicitly inline and needs no definition in a source file. The high bit of a code marks
    // a record that carries a length: 0x9E has it set, whereas the one-byte actions below stop at
    // 0x69.
    static constexpr uint8_t kCode = Code;
    // Takes no argument, so a caller cannot build the action with a code that differs from kCode:
    // both come from the same template parameter. TSWFActionCall, for instance, constructs its
    // base as TSWFAction4(0x9E). Family must offer a constructor that accepts the code alone and
    // is reachable from a derived class; public or protected will do. A base that lacks one fails
    // to compile as soon as this constructor is used, not where the alias is declared.
    TSWFSimpleAction() : Family(Code) {}
};

using TSWFActionNextFrame = TSWFSimpleAction<0x04, TSWFAction>;
using TSWFActionPreviousFrame = TSWFSimpleAction<0x05, TSWFAction>;
using TSWFActionPlay = TSWFSimpleAction<0x06, TSWFAction>;
using TSWFActionStop = TSWFSimpleAction<0x07, TSWFAction>;
using TSWFActionToggleQuality = TSWFSimpleAction<0x08, TSWFAction>;
using TSWFActionStopSounds = TSWFSimpleAction<0x09, TSWFAction>;
using TSWFActionAdd = TSWFSimpleAction<0x0A, TSWFAction4>;
using TSWFActionSubtract = TSWFSimpleAction<0x0B, TSWFAction4>;
using TSWFActionMultiply = TSWFSimpleAction<0x0C, TSWFAction4>;
using TSWFActionDivide = TSWFSimpleAction<0x0D, TSWFAction4>;
using TSWFActionEquals = TSWFSimpleAction<0x0E, TSWFAction4>;
using TSWFActionLess = TSWFSimpleAction<0x0F, TSWFAction4>;
using TSWFActionAnd = TSWFSimpleAction<0x10, TSWFAction4>;
using TSWFActionOr = TSWFSimpleAction<0x11, TSWFAction4>;
using TSWFActionNot = TSWFSimpleAction<0x12, TSWFAction4>;
using TSWFActionStringEquals = TSWFSimpleAction<0x13, TSWFAction4>;
using TSWFActionStringLength = TSWFSimpleAction<0x14, TSWFAction4>;
using TSWFActionStringExtract = TSWFSimpleAction<0x15, TSWFAction4>;
using TSWFActionPop = TSWFSimpleAction<0x17, TSWFAction4>;
using TSWFActionToInteger = TSWFSimpleAction<0x18, TSWFAction4>;
using TSWFActionGetVariable = TSWFSimpleAction<0x1C, TSWFAction4>;
using TSWFActionSetVariable = TSWFSimpleAction<0x1D, TSWFAction4>;
using TSWFActionSetTarget2 = TSWFSimpleAction<0x20, TSWFAction4>;
using TSWFActionStringAdd = TSWFSimpleAction<0x21, TSWFAction4>;
using TSWFActionGetProperty = TSWFSimpleAction<0x22, TSWFAction4>;
using TSWFActionSetProperty = TSWFSimpleAction<0x23, TSWFAction4>;
using TSWFActionCloneSprite = TSWFSimpleAction<0x24, TSWFAction4>;
using TSWFActionRemoveSprite = TSWFSimpleAction<0x25, TSWFAction4>;
using TSWFActionTrace = TSWFSimpleAction<0x26, TSWFAction4>;
using TSWFActionStartDrag = TSWFSimpleAction<0x27, TSWFAction4>;
using TSWFActionEndDrag = TSWFSimpleAction<0x28, TSWFAction4>;
using TSWFActionStringLess = TSWFSimpleAction<0x29, TSWFAction4>;
using TSWFActionThrow = TSWFSimpleAction<0x2A, TSWFAction7>;
using TSWFActionCastOp = TSWFSimpleAction<0x2B, TSWFAction7>;
using TSWFActionImplementsOp = TSWFSimpleAction<0x2C, TSWFAction7>;
using TSWFActionRandomNumber = TSWFSimpleAction<0x30, TSWFAction4>;
using TSWFActionMBStringLength = TSWFSimpleAction<0x31, TSWFAction4>;
using TSWFActionCharToAscii = TSWFSimpleAction<0x32, TSWFAction4>;
using TSWFActionAsciiToChar = TSWFSimpleAction<0x33, TSWFAction4>;
using TSWFActionGetTime = TSWFSimpleAction<0x34, TSWFAction4>;
using TSWFActionMBStringExtract = TSWFSimpleAction<0x35, TSWFAction4>;
using TSWFActionMBCharToAscii = TSWFSimpleAction<0x36, TSWFAction4>;
using TSWFActionMBAsciiToChar = TSWFSimpleAction<0x37, TSWFAction4>;
using TSWFActionDelete = TSWFSimpleAction<0x3A, TSWFAction5>;
using TSWFActionDelete2 = TSWFSimpleAction<0x3B, TSWFAction5>;
using TSWFActionDefineLocal = TSWFSimpleAction<0x3C, TSWFAction5>;
using TSWFActionCallFunction = TSWFSimpleAction<0x3D, TSWFAction5>;
using TSWFActionReturn = TSWFSimpleAction<0x3E, TSWFAction5>;
using TSWFActionModulo = TSWFSimpleAction<0x3F, TSWFAction5>;
using TSWFActionNewObject = TSWFSimpleAction<0x40, TSWFAction5>;
using TSWFActionDefineLocal2 = TSWFSimpleAction<0x41, TSWFAction5>;
using TSWFActionInitArray = TSWFSimpleAction<0x42, TSWFAction5>;
using TSWFActionInitObject = TSWFSimpleAction<0x43, TSWFAction5>;
using TSWFActionTypeOf = TSWFSimpleAction<0x44, TSWFAction5>;
using TSWFActionTargetPath = TSWFSimpleAction<0x45, TSWFAction5>;
using TSWFActionEnumerate = TSWFSimpleAction<0x46, TSWFAction5>;
using TSWFActionAdd2 = TSWFSimpleAction<0x47, TSWFAction5>;
using TSWFActionLess2 = TSWFSimpleAction<0x48, TSWFAction5>;
using TSWFActionEquals2 = TSWFSimpleAction<0x49, TSWFAction5>;
using TSWFActionToNumber = TSWFSimpleAction<0x4A, TSWFAction5>;
using TSWFActionToString = TSWFSimpleAction<0x4B, TSWFAction5>;
using TSWFActionPushDuplicate = TSWFSimpleAction<0x4C, TSWFAction5>;
using TSWFActionStackSwap = TSWFSimpleAction<0x4D, TSWFAction5>;
using TSWFActionGetMember = TSWFSimpleAction<0x4E, TSWFAction5>;
using TSWFActionSetMember = TSWFSimpleAction<0x4F, TSWFAction5>;
using TSWFActionIncrement = TSWFSimpleAction<0x50, TSWFAction5>;
using TSWFActionDecrement = TSWFSimpleAction<0x51, TSWFAction5>;
using TSWFActionCallMethod = TSWFSimpleAction<0x52, TSWFAction5>;
using TSWFActionNewMethod = TSWFSimpleAction<0x53, TSWFAction5>;
using TSWFActionInstanceOf = TSWFSimpleAction<0x54, TSWFAction6>;
using TSWFActionEnumerate2 = TSWFSimpleAction<0x55, TSWFAction6>;
using TSWFActionBitAnd = TSWFSimpleAction<0x60, TSWFAction5>;
using TSWFActionBitOr = TSWFSimpleAction<0x61, TSWFAction5>;
using TSWFActionBitXor = TSWFSimpleAction<0x62, TSWFAction5>;
using TSWFActionBitLShift = TSWFSimpleAction<0x63, TSWFAction5>;
using TSWFActionBitRShift = TSWFSimpleAction<0x64, TSWFAction5>;
using TSWFActionBitURShift = TSWFSimpleAction<0x65, TSWFAction5>;
using TSWFActionStrictEquals = TSWFSimpleAction<0x66, TSWFAction6>;
using TSWFActionGreater = TSWFSimpleAction<0x67, TSWFAction6>;
using TSWFActionStringGreater = TSWFSimpleAction<0x68, TSWFAction6>;
using TSWFActionExtends = TSWFSimpleAction<0x69, TSWFAction7>;
// A long record without fields: written as the code and a zero length.
using TSWFActionCall = TSWFSimpleAction<0x9E, TSWFAction4>;

}  // namespace marblewick
