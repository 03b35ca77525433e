/*
 * Builds the messages of the library's exceptions and adds context as they travel outward. A
 * FormatError keeps its bare reason beside the decorated message, so a reader that knows the
 * record can add its tag and offset later.
 */
#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

// With tag 9 and offset 40 the text is "tag 9 at offset 40: " and then the reason; with neither it
// is the reason alone.
std::string Describe(const std::string& what, std::optional<uint16_t> tagCode,
                     std::optional<uint64_t> offset) {
    std::string text;
    if (tagCode) text += "tag " + std::to_string(*tagCode);
    if (offset) {
        if (!text.empty()) text += " ";
        text += "at offset " + std::to_string(*offset);
    }
    if (text.empty()) return what;
    return text + ": " + what;
}

}  // namespace

FormatError::FormatError(const std::string& what)
    : Error(Kind::MalformedInput, what), reason_(what) {}

FormatError::FormatError(const std::string& what, std::optional<uint16_t> tagCode,
                         std::optional<uint64_t> offset)
    : Error(Kind::MalformedInput, Describe(what, tagCode, offset)),
      reason_(what),
      tagCode_(tagCode),
      offset_(offset) {}

FormatError FormatError::WithContext(uint16_t tagCode, uint64_t offset) const {
    // Starts from reason_, not what(), so repeated calls replace the context instead of stacking
    // prefixes.
    return FormatError(reason_, tagCode, offset);
}

// Call it only inside a catch block: the bare throw ends the program when no exception is being
// handled. Types not caught here pass through unchanged.
void RethrowWithin(const std::string& where) {
    try {
        throw;
    } catch (const ValueError& error) {
        throw ValueError(where + ": " + error.what());
    } catch (const UsageError& error) {
        throw UsageError(where + ": " + error.what());
    } catch (const ArithmeticError& error) {
        throw ArithmeticError(where + ": " + error.what());
    }
}

}  // namespace marblewick
