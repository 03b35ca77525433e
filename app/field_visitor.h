// One description of a record's fields, walked both ways: by dump, from the
// object to JSON, and by build, from JSON to the object. A describer calls
// the visitor once per field, in the order dump prints them, so that a field
// added to a record appears in both at once.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "app/json_text.h"
#include <marblewick/platform/errors.h>

namespace marblewick {

// A document value build cannot take: where it is ("Tags[3].Values[1].ValueType")
// and what is wrong with it.
class BuildError : public Error {
public:
    BuildError(const std::string& path, const std::string& reason)
        : Error(Kind::MalformedInput, path + ": " + reason), Path(path), Reason(reason) {}
    std::string Path;
    std::string Reason;
};

class FieldVisitor {
public:
    using Fields = std::function<void(FieldVisitor&)>;
    using Entry = std::function<void(FieldVisitor&, size_t index)>;

    virtual ~FieldVisitor() = default;
    // True when the walk sets fields from a document.
    virtual bool Building() const = 0;
    // True when dump shows a summary: bytes as their count and shape
    // records as counts of each kind.
    virtual bool Summary() const { return false; }

    virtual void Bool(const char* name, bool& value) = 0;
    // An integer field; build refuses a value outside [min, max].
    virtual void Integer(const char* name, int64_t& value, int64_t min, int64_t max) = 0;
    virtual void Real(const char* name, double& value) = 0;
    // Text as UTF-8.
    virtual void Text(const char* name, std::string& value) = 0;
    // Bytes: their count as name + "Size", and in full as base64 text.
    virtual void Bytes(const char* name, std::vector<uint8_t>& value) = 0;
    // A list of integers within [min, max].
    virtual void Integers(const char* name, std::vector<int64_t>& values, int64_t min, int64_t max) = 0;
    // A list of texts (UTF-8).
    virtual void Texts(const char* name, std::vector<std::string>& values) = 0;
    // Whether an optional field is there: dump takes present as it is;
    // build answers whether the document holds name.
    virtual bool Present(const char* name, bool present) = 0;
    virtual void Object(const char* name, const Fields& fields) = 0;
    // A list of count entries (dump) or of as many as the document holds
    // (build, which calls resize first).
    virtual void List(const char* name, size_t count, const std::function<void(size_t)>& resize,
                      const Entry& entry) = 0;
    // A value the writer computes from other fields: dump prints computed();
    // build does not set it, and a document that gives one must give what
    // computed() answers once the movie is written.
    virtual void Derived(const char* name, const std::function<int64_t()>& computed) = 0;
    // A check build runs once the movie is written; it throws BuildError
    // naming a field of the record being walked. Dump ignores it.
    virtual void AfterWriting(const std::function<void()>& check) = 0;
    // Dump: a value just shown would not build back to the bytes it came
    // from (text that is not in the coding its field takes).
    virtual void Lossy() {}
};

// Integer fields of any width, with the range of their type.
template <typename T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
void Field(FieldVisitor& visitor, const char* name, T& value) {
    int64_t wide = static_cast<int64_t>(value);
    visitor.Integer(name, wide, static_cast<int64_t>(std::numeric_limits<T>::min()),
                    static_cast<int64_t>(std::min<uint64_t>(std::numeric_limits<T>::max(), INT64_MAX)));
    if (visitor.Building()) value = static_cast<T>(wide);
}
inline void Field(FieldVisitor& visitor, const char* name, bool& value) { visitor.Bool(name, value); }

// Lists of integers of any width.
template <typename T>
void IntegerList(FieldVisitor& visitor, const char* name, std::vector<T>& values) {
    std::vector<int64_t> wide(values.begin(), values.end());
    visitor.Integers(name, wide, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    if (visitor.Building()) values.assign(wide.begin(), wide.end());
}
inline void Field(FieldVisitor& visitor, const char* name, std::string& value) { visitor.Text(name, value); }

// Dump's side: the fields as JSON, long lists as lazy stand-ins when lists
// is given; everything in full when detailed, else a summary.
class JsonDescriber : public FieldVisitor {
public:
    JsonDescriber(Json& out, LazyLists* lists, bool detailed = true) : out_(out), lists_(lists), detailed_(detailed) {}
    bool Building() const override { return false; }
    bool Summary() const override { return !detailed_; }
    void Bool(const char* name, bool& value) override { out_[name] = value; }
    void Integer(const char* name, int64_t& value, int64_t, int64_t) override { out_[name] = value; }
    void Real(const char* name, double& value) override { out_[name] = value; }
    void Text(const char* name, std::string& value) override { out_[name] = value; }
    void Bytes(const char* name, std::vector<uint8_t>& value) override;
    void Integers(const char* name, std::vector<int64_t>& values, int64_t, int64_t) override { out_[name] = values; }
    void Texts(const char* name, std::vector<std::string>& values) override { out_[name] = values; }
    bool Present(const char*, bool present) override { return present; }
    void Object(const char* name, const Fields& fields) override;
    void List(const char* name, size_t count, const std::function<void(size_t)>& resize, const Entry& entry) override;
    void Derived(const char* name, const std::function<int64_t()>& computed) override { out_[name] = computed(); }
    void AfterWriting(const std::function<void()>&) override {}

private:
    Json& out_;
    LazyLists* lists_;  // not owned; may be null
    bool detailed_;
};

// A walk over every field that shows and sets nothing: it leaves a record
// as describing it would (a description settles how some records write
// their stored bytes) at no cost of JSON, and notes whether a text would
// not build back to its bytes (LossySeen).
class FieldWalker : public FieldVisitor {
public:
    bool Building() const override { return false; }
    void Bool(const char*, bool&) override {}
    void Integer(const char*, int64_t&, int64_t, int64_t) override {}
    void Real(const char*, double&) override {}
    void Text(const char*, std::string&) override {}
    void Bytes(const char*, std::vector<uint8_t>&) override {}
    void Integers(const char*, std::vector<int64_t>&, int64_t, int64_t) override {}
    void Texts(const char*, std::vector<std::string>&) override {}
    bool Present(const char*, bool present) override { return present; }
    void Object(const char*, const Fields& fields) override { fields(*this); }
    void List(const char*, size_t count, const std::function<void(size_t)>&, const Entry& entry) override {
        for (size_t i = 0; i < count; ++i) entry(*this, i);
    }
    void Derived(const char*, const std::function<int64_t()>&) override {}
    void AfterWriting(const std::function<void()>&) override {}
    void Lossy() override { LossySeen = true; }
    bool LossySeen = false;
};

// Build's side: the fields from a JSON object, with the path of each value
// for errors.
class JsonBuilder : public FieldVisitor {
public:
    JsonBuilder(const Json& document, std::string path) : doc_(document), path_(std::move(path)) {}
    bool Building() const override { return true; }
    void Bool(const char* name, bool& value) override;
    void Integer(const char* name, int64_t& value, int64_t min, int64_t max) override;
    void Real(const char* name, double& value) override;
    void Text(const char* name, std::string& value) override;
    void Bytes(const char* name, std::vector<uint8_t>& value) override;
    void Integers(const char* name, std::vector<int64_t>& values, int64_t min, int64_t max) override;
    void Texts(const char* name, std::vector<std::string>& values) override;
    bool Present(const char* name, bool present) override;
    void Object(const char* name, const Fields& fields) override;
    void List(const char* name, size_t count, const std::function<void(size_t)>& resize, const Entry& entry) override;
    void Derived(const char* name, const std::function<int64_t()>& computed) override;
    void AfterWriting(const std::function<void()>& check) override;
    // Runs the checks of derived values and of AfterWriting; if any fails,
    // throws BuildError with the whole path of the deepest.
    void CheckWritten() const;
    // A builder over the same object, with checks of its own.
    JsonBuilder Alongside() const { return JsonBuilder(doc_, path_); }
    // Takes over the checks of another builder.
    void Adopt(JsonBuilder& other) {
        std::move(other.checks_.begin(), other.checks_.end(), std::back_inserter(checks_));
        other.checks_.clear();
    }
    // The path of a field of this object, for errors ("Tags[3].TagID").
    std::string PathOf(const char* name) const { return path_.empty() ? name : path_ + "." + name; }

private:
    const Json& Required(const char* name) const;
    // Runs a walk below path, putting path in front of errors that name only
    // their field.
    static void Within(const std::string& path, const std::function<void()>& walk);

    const Json& doc_;
    std::string path_;
    // Checks to run once the movie is written, with the path they run at.
    std::vector<std::pair<std::string, std::function<void()>>> checks_;
};

std::string Base64Encode(const std::vector<uint8_t>& bytes);
// Throws ValueError for text that is not base64.
std::vector<uint8_t> Base64Decode(const std::string& text);

}  // namespace marblewick
