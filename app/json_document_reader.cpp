#include "app/json_document_reader.h"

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
    : input_(input), maxDepth_(maxDepth), buffer_(kReadSize) {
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
    entry_ = ParsePiece(text_);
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
    end_ = input_.ReadSome(buffer_.data(), buffer_.size());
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
    // holds a zero byte (strings escape it).
    const auto take = [&](int c) {
        if (c < 0 || c == 0) throw WholeDocumentNeeded();
        if (text) text->push_back(static_cast<char>(c));
        Advance();
    };
    int c = Peek();
    if (c == '{' || c == '[') {
        int level = 0;
        bool inString = false, escaped = false;
        do {
            c = Peek();
            take(c);
            if (inString) {
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else if (c == '"') {
                    inString = false;
                }
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                if (depth + ++level > maxDepth_) throw WholeDocumentNeeded();
            } else if (c == '}' || c == ']') {
                --level;
            }
        } while (level > 0);
        return;
    }
    if (c == '"') {
        take(c);
        for (bool escaped = false;;) {
            c = Peek();
            take(c);
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                return;
            }
        }
    }
    // A number or a literal: up to what follows a value.
    for (c = Peek(); c >= 0 && c != ',' && c != ']' && c != '}' && c != ' ' && c != '\t' && c != '\n' && c != '\r';
         c = Peek()) {
        take(c);
    }
}

}  // namespace marblewick
