#include "app/json_quick_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace marblewick {
namespace {

// The same value, of the same types all the way down (Json's == takes 1
// and 1u and 1.0 for equal).
bool SameValue(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        auto i = a.begin();
        auto j = b.begin();
        for (; i != a.end(); ++i, ++j) {
            if (i.key() != j.key() || !SameValue(i.value(), j.value())) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); ++k) {
            if (!SameValue(a[k], b[k])) return false;
        }
        return true;
    }
    return a == b;
}

// Texts the quick parse takes: it must make what the general parser makes.
TEST(QuickParseJson, MakesWhatTheGeneralParserMakes) {
    const char* const texts[] = {
        R"({"TagName": "DefineBitsJPEG2", "CharacterID": 3, "ImageData": "/9j/4AAQSkZJRgABAQ==", "ImageDataSize": 13})",
        R"({"TagName":"PlaceObject2","Depth":1,"Matrix":{"ScaleX":1.5,"RotateSkew0":-0.25,"TranslateX":-20}})",
        R"([0, -0, 1, -1, 18446744073709551615, -9223372036854775808, 9223372036854775807])",
        R"([1.0, 1e3, 1E-3, -2.5e+10, 0.1, 123456789.123456789, 5e-324])",
        R"(  {"a": [], "b": {}, "c": [[]], "d": [{}], "e": true, "f": false, "g": null}  )",
        R"("tab\there, \"quoted\", back\\slash, a\/b, \b\f\n\r")",
        R"(["", "\\", "\"", "x\"y"])",
        "\t[\r\n1\n,\n2\n]\n",
        R"({"": ""})",
        R"({"list": [1, "two", 3.0, [4], {"five": 5}]})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::optional<Json> quick = QuickParseJson(text);
        ASSERT_TRUE(quick.has_value());
        EXPECT_TRUE(SameValue(*quick, Json::parse(text))) << quick->dump() << " against " << Json::parse(text).dump();
    }
}

// Texts it leaves to the general parser: what that one accepts (escapes
// and characters it does not take on, repeated names, numbers that do not
// fit) and what it refuses.
TEST(QuickParseJson, LeavesTheRestToTheGeneralParser) {
    const char* const texts[] = {
        R"("\u00e9")",                        // a \u escape
        "\"caf\xC3\xA9\"",                    // UTF-8 beyond ASCII
        R"({"a": 1, "a": 2})",                // a repeated name
        R"(18446744073709551616)",            // beyond 64 bits: a double there
        R"(-9223372036854775809)",
        R"(1e400)",                           // out of range
        R"(01)", R"(-)", R"(1.)", R"(.5)", R"(1e)", R"(+1)",
        R"({"a": 1,})", R"([1,])", R"([1 2])", R"({"a" 1})", R"({a: 1})",
        R"("open)", R"("\x")", "\"a\tb\"",    // a control character in a string
        R"(tru)", R"(nul)", R"(True)",
        R"({"a": 1} x)", R"()", R"(   )",
        R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]])",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(QuickParseJson(text, 32).has_value());
    }
}

}  // namespace
}  // namespace marblewick
