// Reading JSON text: a good file gives exactly the document the library's own parser
// gives (the same members, the same number types and bits), whichever of the two readers
// takes it, and a bad one is refused with the file named.
#include "engine/scene/JsonDocument.hpp"
#include "engine/scene/SceneError.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;

// Equal in type and value all the way down; numbers bit for bit (so -0.0 is not 0.0
// and 1 is not 1.0).
::testing::AssertionResult Same(const json& a, const json& b, const std::string& at = "/") {
    // Must come first: the library's own comparison treats 1 and 1.0 as equal, so a wrong number
    // type would slip through the value checks below.
    if (a.type() != b.type()) return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
    if (a.is_object()) {
        // Equal sizes are what lets the loop below advance both iterators while testing only the
        // first against its end.
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.size() << " against " << b.size() << " members";
        // The library keeps members sorted by key, so the same position in both objects must hold
        // the same key, whatever order the text had.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
            if (x.key() != y.key()) return ::testing::AssertionFailure() << at << ": key " << x.key() << " against " << y.key();
            // The path grows with each level, so a difference deep inside is reported with its
            // place, such as /x/dup/.
            if (auto r = Same(*x, *y, at + x.key() + "/"); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.size() << " against " << b.size() << " items";
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto r = Same(a[i], b[i], at + std::to_string(i) + "/"); !r) return r;
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        // Compares the bytes because == would accept 0.0 for -0.0.
        if (std::memcmp(&x, &y, sizeof x) != 0) return ::testing::AssertionFailure() << at << ": " << x << " against " << y;
        return ::testing::AssertionSuccess();
    }
    // Strings, booleans, nulls and whole numbers are left here; their types already match, so this
    // compares values alone.
    if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
    return ::testing::AssertionSuccess();
}

TEST(JsonDocumentTest, AGoodTextGivesTheLibrarysOwnDocument) {
    const std::string deep = std::string(200, '[') + "1" + std::string(200, ']'); // deeper than the quick reader goes
    // The long whole numbers sit on the edges of the 64-bit types: 18446744073709551615 is the
    // largest unsigned value, and one more no longer fits, so the library makes it a double;
    // -9223372036854775809 does the same below the signed range. Other rows cover escapes,
    // surrogate pairs, raw UTF-8, repeated keys, a byte-order mark and documents that are not
    // objects.
    const char* texts[] = {
        R"({"a": 1, "b": -1, "c": 0, "d": -0, "e": 1.5, "f": -0.0, "g": 1e3, "h": 2E-2, "i": 1.25e+2})",
        R"([18446744073709551615, 18446744073709551616, 9223372036854775807, -9223372036854775808, -9223372036854775809])",
        R"([1e-400, 0.1, 3.4028234663852886e38, 123456789012345678901234567890])",
        R"({"s": "plain", "t": "a\"b\\c\/d\be\ff\ng\rh\ti", "u": "\u00e9\u20ac\ud83d\ude00", "v": ""})",
        "{\"utf8\": \"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xed\x9f\xbf \xef\xbf\xbd\"}",
        R"({"dup": 1, "dup": [2], "x": {"dup": {}, "dup": "last"}})",
        " \t\r\n{ \"a\" : [ true , false , null , { } , [ ] ] } \n",
        "\xef\xbb\xbf{\"after a byte-order mark\": 1}",
        "\"just a string\"",
        "42",
        "[]",
        deep.c_str(),
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(Same(ember::ParseJsonDocument(text, "t.json"), json::parse(text)));
    }
}

TEST(JsonDocumentTest, EveryShippedFileGivesTheLibrarysOwnDocument) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(EMBERLANE_ASSETS)) {
        if (entry.path().extension() != ".json") continue;
        // Binary mode keeps line endings as they are in the file, so both parsers get its exact
        // bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        SCOPED_TRACE(entry.path().string());
        EXPECT_TRUE(Same(ember::ParseJsonDocument(text.str(), "f.json"), json::parse(text.str())));
        ++files;
    }
    // Keeps the test from passing when the walk finds few files or none to compare.
    EXPECT_GT(files, 20);
}

TEST(JsonDocumentTest, ABadTextIsRefusedNamingTheFileWhereverTheQuickReaderStops) {
    // Besides broken grammar, the rows hold invalid UTF-8: c0 80 is an overlong form, ed a0 80
    // encodes a surrogate, and f4 90 80 80 lies above U+10FFFF. The last row, 1e400, is well
    // formed but too large for a double, and is refused as malformed too.
    const char* texts[] = {
        "{\"a\": 01}", "{\"a\": 1.}", "{\"a\": -}", "{\"a\": .5}", "{\"a\": 1e}", "{\"a\": 1,}", "[1 2]", "{\"a\" 1}",
        "{\"a\": tru}", "{\"a\": nul}", "{a: 1}", "{\"a\": \"\x01\"}", "{\"a\": \"\xc0\x80\"}", "{\"a\": \"\xed\xa0\x80\"}",
        "{\"a\": \"\xf4\x90\x80\x80\"}", "{\"a\": \"\\x\"}", "{\"a\": \"open", "{\"a\": 1} 2", "", "   ", "{\"a\": 1e400}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        try {
            ember::ParseJsonDocument(text, "bad.json");
            // Reached only if nothing was thrown. It does not abort the test, so the remaining
            // texts are still tried.
            ADD_FAILURE() << "read without a fault";
        } catch (const ember::SceneError& e) {
            // Searching backwards from position 0 can match only at the very start, so this checks
            // that the message begins with the file name.
            EXPECT_EQ(std::string(e.what()).rfind("bad.json: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("malformed JSON"), std::string::npos) << e.what();
        }
    }
}

} // namespace
