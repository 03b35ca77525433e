// Output helpers of the program: JSON documents and their plain-text form.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace marblewick {

using Json = nlohmann::ordered_json;

// Lists too long to hold described all at once (the records of a shape, the
// actions of a script). A description holds a stand-in for each such list,
// and the writers below describe its entries one at a time as they write
// them, so that only the entry being written is held. An entry may add lists
// of its own. The objects the entries describe must outlive the writing.
class LazyLists {
public:
    using Entry = std::function<Json(size_t index)>;

    // A stand-in for a list of count entries, entry(i) describing the i-th.
    Json Add(size_t count, Entry entry);
    // Whether value is a stand-in of these lists.
    bool IsList(const Json& value) const;
    size_t Count(const Json& list) const;
    Json Describe(const Json& list, size_t index) const;
    // value with every stand-in replaced by its whole list.
    Json Expand(const Json& value) const;
    // Forgets every list, once what they stood in for is written.
    void Clear() { lists_.clear(); }

private:
    struct List {
        size_t Count;
        Entry Describe;
    };
    // A deque, as entries add lists while others are being described.
    std::deque<List> lists_;
};

// A list of count entries: a stand-in when lists is given, else the whole list.
Json DescribeList(LazyLists* lists, size_t count, LazyLists::Entry entry);

// An indented "key: value" rendering of a JSON document for people; lists
// resolves the stand-ins of lazy lists in value.
void WriteJsonAsText(std::ostream& out, const Json& value, const LazyLists* lists = nullptr);
// One member of such a rendering, at an indent.
void WriteJsonMemberAsText(std::ostream& out, const std::string& key, const Json& value, int indent,
                           const LazyLists* lists = nullptr);
// value as JSON indented by two spaces a level (as Json::dump(2) writes it),
// its lines after the first starting at indent; lists resolves stand-ins.
void WriteJsonIndented(std::ostream& out, const Json& value, int indent, const LazyLists* lists = nullptr);

// A JSON string from Windows-1252 bytes.
std::string AnsiForJson(const std::string& text);

}  // namespace marblewick
