#include "app/json_document_reader.h"

#include <algorithm>
#include <cstring>

#include "app/json_quick_parse.h"

namespace marblewick {
namespace {

constexpr size_t kReadSize = 1 << 20;

// A piece of the document's text as JSON; a piece that is not JSON leaves
// the saying why to the parse of the whole document.
Json ParsePiece(const std::string& text) {
    try {
        return Json::parse(text);
    } catch (const Json::exception&) {
        throw WholeDocumentNeeded();
    }
}

}  // namespace

// --- a document held whole ---------------------------------------------------------

WholeJsonDocument::WholeJsonDocument(const Json& document) {
    if (!document.is_object()) {
        members_ = document;
        return;
    }
    members_ = Json::object();
    for (const auto& [key, value] : document.items()) {
        if (key == "Tags" && value.is_array()) {
            members_[key] = Json::array();
            tags_ = &value;
        } else {
            members_[key] = value;
        }
    }
}

const Json* WholeJsonDocument::NextTag(bool& last) {
    if (!tags_ || next_ >= tags_->size()) return nullptr;
    last = next_ + 1 == tags_->size();
    return &(*tags_)[next_++];
}

// --- a document in text ------------------------------------------------------------

JsonTextDocument::JsonTextDocument(ByteStream& input, int maxDepth)
    : input_(input),
      maxDepth_(maxDepth),
      bufferSize_(static_cast<size_t>(std::clamp<uint64_t>(input.Size(), 1, kReadSize))) {
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(bufferSize_);
    members_ = Json::object();
    SkipSpace();
    if (Peek() != '{') throw WholeDocumentNeeded();
    Advance();
    SkipSpace();
    if (Peek() == '}') {
        Advance();
    } else {
        for (;;) {
            SkipSpace();
            if (Peek() != '"') throw WholeDocumentNeeded();
            std::string keyText;
            ReadValue(1, &keyText);
            const std::string key = ParsePiece(keyText).get<std::string>();
            if (members_.contains(key)) throw WholeDocumentNeeded();
            SkipSpace();
            if (Peek() != ':') throw WholeDocumentNeeded();
            Advance();
            SkipSpace();
            if (key == "Tags" && Peek() == '[') {
                // Walked through now for its nesting, read entry by entry later.
                tagsOffset_ = Offset();
                hasTagList_ = true;
                ReadValue(1, nullptr);
                members_[key] = Json::array();
            } else {
                std::string value;
                ReadValue(1, &value);
                members_[key] = ParsePiece(value);
            }
            SkipSpace();
            const int next = Peek();
            if (next != ',' && next != '}') throw WholeDocumentNeeded();
            Advance();
            if (next == '}') break;
        }
    }
    SkipSpace();
    if (Peek() >= 0) throw WholeDocumentNeeded();  // bytes after the document
}

const Json* JsonTextDocument::NextTag(bool& last) {
    if (!hasTagList_ || tagsDone_) return nullptr;
    if (!tagsStarted_) {
        tagsStarted_ = true;
        SeekTo(tagsOffset_);
        Advance();  // the list's [
        SkipSpace();
        if (Peek() == ']') {
            tagsDone_ = true;
            return nullptr;
        }
    }
    text_.clear();
    ReadValue(2, &text_);
    if (std::optional<Json> quick = QuickParseJson(text_)) {
        entry_ = std::move(*quick);
    } else {
        entry_ = ParsePiece(text_);
    }
    SkipSpace();
    const int next = Peek();
    if (next != ',' && next != ']') throw WholeDocumentNeeded();
    Advance();
    last = next == ']';
    tagsDone_ = last;
    SkipSpace();
    return &entry_;
}

void JsonTextDocument::Fill() {
    bufferStart_ += end_;
    at_ = 0;
    end_ = input_.ReadSome(buffer_.get(), bufferSize_);
}

int JsonTextDocument::Peek() {
    if (at_ == end_) Fill();
    return at_ < end_ ? buffer_[at_] : -1;
}

void JsonTextDocument::Advance() {
    if (Peek() >= 0) ++at_;
}

void JsonTextDocument::SeekTo(uint64_t offset) {
    input_.Seek(offset);
    bufferStart_ = offset;
    at_ = end_ = 0;
}

void JsonTextDocument::SkipSpace() {
    for (int c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek()) Advance();
}

void JsonTextDocument::ReadValue(int depth, std::string* text) {
    // Only what tells where the value ends is looked at here: the parse of
    // the piece (or of the whole document) judges the rest. No JSON text
    // holds a zero byte (strings escape it). The buffer is walked a run at
    // a time, and each run kept whole.
    const int first = Peek();
    enum { kCompound, kString, kOther } kind = first == '{' || first == '[' ? kCompound : first == '"' ? kString : kOther;
    int level = 0;
    bool inString = false, escaped = false, done = false;
    while (!done) {
        if (at_ == end_) {
            Fill();
            if (end_ == 0) {
                if (kind == kOther) return;  // a number or literal ends with the text
                throw WholeDocumentNeeded();
            }
        }
        const uint8_t* const from = buffer_.get() + at_;
        const uint8_t* const to = buffer_.get() + end_;
        const uint8_t* p = from;
        while (p < to && !done) {
            const uint8_t c = *p;
            if (c == 0) throw WholeDocumentNeeded();
            if (kind == kOther) {
                // A number or a literal: up to what follows a value.
                if (c == ',' || c == ']' || c == '}' || c == ' ' || c == '\t' || c == '\n' || c == '\r') break;
                ++p;
                continue;
            }
            if (inString && !escaped && c != '"' && c != '\\') {
                // The characters up to the next quote or backslash, at once.
                const auto* end = static_cast<const uint8_t*>(std::memchr(p, '"', static_cast<size_t>(to - p)));
                if (!end) end = to;
                if (const auto* slash = static_cast<const uint8_t*>(std::memchr(p, '\\', static_cast<size_t>(end - p)))) {
                    end = slash;
                }
                if (std::memchr(p, 0, static_cast<size_t>(end - p))) throw WholeDocumentNeeded();
                p = end;
                continue;
            }
            ++p;
            if (inString) {
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else {  // the closing quote
                    inString = false;
                    done = kind == kString;
                }
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                if (depth + ++level > maxDepth_) throw WholeDocumentNeeded();
            } else if ((c == '}' || c == ']') && --level == 0) {
                done = true;
            }
        }
        if (kind == kOther && p < to) done = true;
        if (text) text->append(reinterpret_cast<const char*>(from), static_cast<size_t>(p - from));
        at_ += static_cast<size_t>(p - from);
    }
}

}  // namespace marblewick
