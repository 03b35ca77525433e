// MD5Crypt: the MD5-based password hash with the "$1$" prefix that a Protect
// tag stores: "$1$", a salt of at most 2 characters, "$", 22 characters of
// digest.
#pragma once

#include <string>

namespace marblewick {

// The 64 characters of the hash's alphabet; a character's position is its
// 6-bit value.
extern const char kCryptAlphabet[65];

// The hash of password with salt. A salt that begins with "$1$" loses the
// prefix; a salt of 2 or more characters is cut to 2; an empty or 1-character
// salt is replaced by 2 characters drawn from the system's cryptographic
// random source.
std::string MD5Crypt(const std::string& password, const std::string& salt);

}  // namespace marblewick
