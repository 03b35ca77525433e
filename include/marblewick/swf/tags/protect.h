// Protect: asks authoring tools not to import the movie; from version 5 on
// it may carry the MD5-crypt hash of a password, never the password itself.
#pragma once

#include <string>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFProtect : public TSWFObject {
public:
    TSWFProtect() : TSWFObject(tagProtect) {}
    void Assign(const TBasedSWFObject& source) override;
    // 5 with a password or a hash, else 2.
    uint8_t RequiredVersion() const override;
    // A body of one byte is malformed (FormatError).
    void ReadBody(TBitsEngine& engine) override;
    // With a password, a new hash (fresh salt) for every write; else the hash
    // as read; else an empty body.
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    std::string PasswordHash;
    std::string Password;  // never written: only its hash is
};

}  // namespace marblewick
