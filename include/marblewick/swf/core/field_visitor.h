// One description of a record's fields, walked both ways: from the object to
// a document (the fields as they are), and from a document to the object (the
// fields set from it). Each record class describes itself in its Fields(),
// calling the visitor once per field in the order a document lists them, so a
// field added to a record appears in both directions at once.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/core/geometry_records.h>

namespace marblewick {

// A value a description cannot take: where it is ("Tags[3].Values[1].ValueType")
// and what is wrong with it. A record's Fields() names the field alone; the
// visitor puts the path of the record in front.
class FieldError : public Error {
public:
    FieldError(const std::string& path, const std::string& reason)
        : Error(Kind::MalformedInput, path + ": " + reason), Path(path), Reason(reason) {}
    std::string Path;
    std::string Reason;
};

class FieldVisitor {
public:
    using Fields = std::function<void(FieldVisitor&)>;
    using Entry = std::function<void(FieldVisitor&, size_t index)>;

    explicit FieldVisitor(uint8_t version = kFirstUtf8Version) : version_(version) {}
    virtual ~FieldVisitor() = default;
    // True when the walk sets fields from a document. A walk that does not
    // build never changes the record it walks.
    virtual bool Building() const = 0;
    // True when a summary is wanted: bytes as their count and shape records
    // as counts of each kind.
    virtual bool Summary() const { return false; }
    // The version of the file the record belongs to: it decides how text is
    // stored.
    uint8_t Version() const { return version_; }

    virtual void Bool(const char* name, bool& value) = 0;
    // An integer field; building refuses a value outside [min, max].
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
    // Whether an optional field is there: describing takes present as it
    // is; building answers whether the document holds name.
    virtual bool Present(const char* name, bool present) = 0;
    virtual void Object(const char* name, const Fields& fields) = 0;
    // A list of count entries (describing) or of as many as the document
    // holds (building, which calls resize first).
    virtual void List(const char* name, size_t count, const std::function<void(size_t)>& resize,
                      const Entry& entry) = 0;
    // A value the writer computes from other fields: describing shows
    // computed(); building does not set it, and a document that gives one
    // must give what computed() answers once the movie is written.
    virtual void Derived(const char* name, const std::function<int64_t()>& computed) = 0;
    // A check building runs once the movie is written; it throws FieldError
    // naming a field of the record being walked. Describing ignores it.
    virtual void AfterWriting(const std::function<void()>& check) = 0;
    // Describing: a value just shown would not build back to the bytes it
    // came from (text that is not in the coding its field takes).
    virtual void Lossy() {}

    // An optional field's flag: describing reads it and leaves it; building
    // sets it to whether the document holds name. Returns the flag.
    bool Has(const char* name, bool& flag) {
        const bool present = Present(name, flag);
        if (Building()) flag = present;
        return present;
    }

protected:
    void SetVersion(uint8_t version) { version_ = version; }

private:
    uint8_t version_;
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

// An optional integer field: there when set, and set when a document gives
// it.
template <typename T>
void OptionalField(FieldVisitor& visitor, const char* name, std::optional<T>& value) {
    if (visitor.Present(name, value.has_value())) {
        T given = value.value_or(T{});
        Field(visitor, name, given);
        if (visitor.Building()) value = given;
    } else if (visitor.Building()) {
        value.reset();
    }
}

// A field most records leave at zero (reserved bits): shown only when it is
// not, and zero when a document leaves it out.
template <typename T>
void NonZeroField(FieldVisitor& visitor, const char* name, T& value) {
    if (visitor.Present(name, value != 0)) {
        Field(visitor, name, value);
    } else if (visitor.Building()) {
        value = 0;
    }
}
inline void Field(FieldVisitor& visitor, const char* name, std::string& value) { visitor.Text(name, value); }

// Lists of integers of any width.
template <typename T>
void IntegerList(FieldVisitor& visitor, const char* name, std::vector<T>& values) {
    std::vector<int64_t> wide(values.begin(), values.end());
    visitor.Integers(name, wide, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    if (visitor.Building()) values.assign(wide.begin(), wide.end());
}

// The resize step of a list field over a vector.
template <typename Vector>
std::function<void(size_t)> Resizer(Vector& list) {
    return [&list](size_t count) { list.resize(count); };
}

// How a text field's bytes show as document text. Tags hold text as UTF-8: a
// reader converts the Windows-1252 of files below version 6; from version 6
// a tag holds the bytes stored, which other tools did not always write as
// UTF-8.
enum class TextCoding {
    Ansi,        // Windows-1252
    Utf8,        // UTF-8
    Utf8OrAnsi,  // UTF-8 where the bytes decode as such, else Windows-1252; written as UTF-8
    Html,        // as Utf8OrAnsi, written in the code page where that reads back the same
};

// A text field: describing shows the bytes as text, and notes Lossy() when
// the text would not write back to the same bytes; building stores the
// text's bytes.
void CodedText(FieldVisitor& v, const char* name, std::string& bytes, TextCoding coding);
void CodedTexts(FieldVisitor& v, const char* name, std::vector<std::string>& texts, TextCoding coding);
// The coding of text in a tag read from a file of the version.
TextCoding StoredCoding(uint8_t version);
// A text field, or a list of texts, in the coding of the visitor's version.
void StoredText(FieldVisitor& v, const char* name, std::string& text);
void StoredTexts(FieldVisitor& v, const char* name, std::vector<std::string>& texts);

// The geometry and colour records.
void VisitRect(FieldVisitor& v, TSWFRect& rect);
void VisitRGB(FieldVisitor& v, TSWFRGB& color);
void VisitRGBA(FieldVisitor& v, TSWFRGBA& color);
void VisitMatrix(FieldVisitor& v, TSWFMatrix& matrix);
void VisitColorTransform(FieldVisitor& v, TSWFColorTransform& transform);

}  // namespace marblewick
