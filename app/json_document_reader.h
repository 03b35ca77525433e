// Where `marblewick build` takes its document from: the members of the
// document at once, and the entries of its Tags one at a time, so that only
// the entry being built is held. A document in memory gives them from its
// tree; a document in text (a file) is read piece by piece, never whole.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/json_text.h"
#include <marblewick/platform/byte_stream.h>

namespace marblewick {

class BuildDocument {
public:
    virtual ~BuildDocument() = default;
    // The document; its Tags, when a list, stand empty here.
    virtual const Json& Members() const = 0;
    // The next entry of Tags, and whether it is the last; nullptr past the
    // last. The entry stays valid until the next call.
    virtual const Json* NextTag(bool& last) = 0;
    // Room worth setting aside for the movie's body: a document in text is
    // no smaller than the body it describes, as a rule. 0 when unknown.
    virtual uint64_t BodyRoom() const { return 0; }
};

// A document held whole.
class WholeJsonDocument : public BuildDocument {
public:
    explicit WholeJsonDocument(const Json& document);
    const Json& Members() const override { return members_; }
    const Json* NextTag(bool& last) override;

private:
    Json members_;
    const Json* tags_ = nullptr;  // the document's list, when it has one
    size_t next_ = 0;
};

// What a document in text cannot give piece by piece: one that is not
// JSON (the whole parse then says where and why), nests too deep, holds a
// zero byte, or gives a member twice. Thrown before or while its tags are
// given; the caller reads the document whole instead.
class WholeDocumentNeeded : public std::exception {
public:
    const char* what() const noexcept override { return "the document is to be read whole"; }
};

// A document in text, read from a stream that can seek (a file). The
// opening reads through the whole text once, keeping every member but Tags
// (whose place it notes) and checking how deep the document nests; each
// NextTag then reads one entry of Tags. Memory: the members, and one entry
// at a time. Throws StreamError when the stream cannot be read,
// WholeDocumentNeeded as said above. The stream must outlive the document.
class JsonTextDocument : public BuildDocument {
public:
    JsonTextDocument(ByteStream& input, int maxDepth);
    const Json& Members() const override { return members_; }
    const Json* NextTag(bool& last) override;
    uint64_t BodyRoom() const override { return input_.Size(); }

private:
    int Peek();
    void Advance();
    void SkipSpace();
    // Reads one value from here (checking the nesting from depth on), into
    // text when given.
    void ReadValue(int depth, std::string* text);
    void Fill();
    uint64_t Offset() const { return bufferStart_ + at_; }
    void SeekTo(uint64_t offset);

    ByteStream& input_;
    int maxDepth_;
    // Read into as needed, never filled in advance; no larger than the text.
    std::unique_ptr<uint8_t[]> buffer_;
    size_t bufferSize_ = 0;
    uint64_t bufferStart_ = 0;  // the offset of buffer_[0] in the text
    size_t at_ = 0, end_ = 0;
    Json members_;
    uint64_t tagsOffset_ = 0;  // where the Tags list opens, when it does
    bool hasTagList_ = false;
    bool tagsStarted_ = false, tagsDone_ = false;
    std::string text_;
    Json entry_;
};

}  // namespace marblewick
