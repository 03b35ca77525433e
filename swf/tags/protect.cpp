/*
 * Reads and writes a tag whose body is either empty or a reserved word followed by a password
 * hash. Reading fills PasswordHash alone; a plain Password is hashed when the body is written and
 * then replaces the stored hash.
 */
#include <marblewick/swf/tags/protect.h>

#include <vector>

#include <marblewick/platform/errors.h>
#include "swf/tags/md5_crypt.h"

namespace marblewick {

void TSWFProtect::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFProtect&>(source);
    Password = other.Password;
    PasswordHash = other.PasswordHash;
}

uint8_t TSWFProtect::RequiredVersion() const { return Password.empty() && PasswordHash.empty() ? 2 : 5; }

void TSWFProtect::ReadBody(TBitsEngine& engine) {
    if (BodySize == 0) return;
    if (BodySize < 2) throw FormatError("a Protect body of 1 byte: the reserved word is cut short");
    // Read to step past it; WriteBody puts 0 in its place.
    engine.ReadWord();
    PasswordHash = engine.ReadFixedString(static_cast<int>(BodySize - 2));
}

void TSWFProtect::WriteBody(TBitsEngine& engine) {
    if (!Password.empty()) PasswordHash = MD5Crypt(Password, "");
    // With neither password nor hash the body stays empty, without even the reserved word.
    if (PasswordHash.empty()) return;
    engine.WriteWord(0);
    engine.WriteString(PasswordHash, "Protect PasswordHash");
}

void TSWFProtect::Fields(FieldVisitor& v) {
    if (v.Present("PasswordHash", !PasswordHash.empty())) StoredText(v, "PasswordHash", PasswordHash);
}

}  // namespace marblewick
