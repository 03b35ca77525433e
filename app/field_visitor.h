// The record descriptions (Fields() of each record class) walked to JSON by
// dump and from JSON by build.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "app/json_text.h"
#include <marblewick/platform/errors.h>
#include <marblewick/swf/core/field_visitor.h>

namespace marblewick {

// A real number as a document shows it: a JSON number when finite (-0
// included), else the text "Infinity", "-Infinity" or "NaN"; a NaN of other
// bits than the usual quiet one as "NaN:" and the 16 hex digits of its bits.
Json RealAsJson(double value);
// The number RealAsJson shows; none for anything else.
std::optional<double> RealFromJson(const Json& value);

// Dump's side: the fields as JSON, long lists as lazy stand-ins when lists
// is given; everything in full when detailed, else a summary.
class JsonDescriber : public FieldVisitor {
public:
    JsonDescriber(Json& out, LazyLists* lists, uint8_t version, bool detailed = true)
        : FieldVisitor(version), out_(out), lists_(lists), detailed_(detailed) {}
    bool Building() const override { return false; }
    bool Summary() const override { return !detailed_; }
    void Bool(const char* name, bool& value) override { out_[name] = value; }
    void Integer(const char* name, int64_t& value, int64_t, int64_t) override { out_[name] = value; }
    // A number; NaN and the infinities, which JSON has no numbers for, as
    // text (RealAsJson).
    void Real(const char* name, double& value) override { out_[name] = RealAsJson(value); }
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

// A walk over every field that shows and sets nothing, at no cost of JSON:
// it notes whether a text would not build back to its bytes (LossySeen).
class FieldWalker : public FieldVisitor {
public:
    explicit FieldWalker(uint8_t version) : FieldVisitor(version) {}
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
    JsonBuilder(const Json& document, std::string path, uint8_t version)
        : FieldVisitor(version), doc_(document), path_(std::move(path)), asked_(std::make_shared<std::set<std::string>>()) {}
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
    // throws FieldError with the whole path of the deepest.
    void CheckWritten() const;
    // Runs the checks, adding the errors of those that fail to failed.
    void RunChecks(std::vector<FieldError>& failed) const;
    // Throws the deepest of the errors, if any, as CheckWritten does.
    static void ThrowDeepest(const std::vector<FieldError>& failed);
    // A list whose entries come apart from the object (one too long to hold
    // whole): asks for it, a list, as List does; ListEntry walks each entry.
    void ListApart(const char* name);
    // Walks one entry of such a list as List walks each of its entries; the
    // checks of the entry's fields go to this builder.
    void ListEntry(const char* name, const Json& value, size_t index, const Entry& entry);
    // A builder over the same object, with checks of its own; the members
    // either asks for count as known to both.
    JsonBuilder Alongside() const { return Alongside(Version()); }
    JsonBuilder Alongside(uint8_t version) const {
        JsonBuilder other(doc_, path_, version);
        other.asked_ = asked_;
        return other;
    }
    // Throws FieldError naming the first member of the object that no
    // builder over it asked for (a misspelt name, a field of another
    // record), once its fields are walked. The members dump shows and build
    // has no use for stay accepted: File, Notes and Errors of the document;
    // Error and UnreadBytes of a record; ImageFormat, Width, Height and
    // Components of a JPEG; a label's ...Error.
    void RefuseUnknown();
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
    // The members asked for, present or not: shared by the builders over
    // one object.
    std::shared_ptr<std::set<std::string>> asked_;
    // Checks to run once the movie is written, with the path they run at.
    std::vector<std::pair<std::string, std::function<void()>>> checks_;
};

std::string Base64Encode(const std::vector<uint8_t>& bytes);
// Throws ValueError for text that is not base64.
std::vector<uint8_t> Base64Decode(const std::string& text);

}  // namespace marblewick
