/*
 * Computes a salted password hash by feeding password, salt and intermediate digests to MD5 in a
 * fixed order, then spells the last digest in a 64-character alphabet.
 */
#include "swf/tags/md5_crypt.h"

#include <nettle/md5.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/random_source.h"

namespace marblewick {

const char kCryptAlphabet[65] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

namespace {

using Digest = std::array<uint8_t, 16>;

// An MD5 context of the digest library: add bytes, then finish.
class Md5 {
public:
    Md5() { md5_init(&context_); }
    Md5& Add(const void* data, size_t size) {
        if (size > 0) md5_update(&context_, size, static_cast<const uint8_t*>(data));
        return *this;
    }
    Md5& Add(const std::string& text) { return Add(text.data(), text.size()); }
    Md5& Add(const Digest& digest, size_t size = 16) { return Add(digest.data(), size); }
    Digest Finish() {
        Digest digest{};
        md5_digest(&context_, digest.size(), digest.data());
        return digest;
    }

private:
    md5_ctx context_;
};

const std::string kMagic = "$1$";

std::string PrepareSalt(std::string salt) {
    if (salt.compare(0, kMagic.size(), kMagic) == 0) salt.erase(0, kMagic.size());
    if (salt.size() >= 2) return salt.substr(0, 2);
    uint8_t random[2];
    RandomBytes(random, sizeof random);
    // 256 is a multiple of 64: the low six bits are uniform.
    return {kCryptAlphabet[random[0] & 63], kCryptAlphabet[random[1] & 63]};
}

// Puts out the lowest six bits first: 255 in 2 characters gives 63, then 3, which is "z1".
void Encode(std::string& out, uint32_t value, int characters) {
    for (int i = 0; i < characters; ++i) {
        out += kCryptAlphabet[value & 63];
        value >>= 6;
    }
}

}  // namespace

std::string MD5Crypt(const std::string& password, const std::string& saltGiven) {
    const std::string salt = PrepareSalt(saltGiven);
    Md5 a;
    a.Add(password).Add(kMagic).Add(salt);
    Digest d = Md5().Add(password).Add(salt).Add(password).Finish();
    // Adds as many digest bytes as the password has, repeating the digest: 20 characters take 16
    // bytes and then 4.
    for (size_t left = password.size(); left > 0; left -= std::min<size_t>(left, 16)) {
        a.Add(d, std::min<size_t>(left, 16));
    }
    // Cleared so that the loop below adds a zero byte for each set bit of the length. Length 5
    // adds zero, the password's first character, then zero.
    d.fill(0);
    for (size_t i = password.size(); i > 0; i >>= 1) {
        if (i & 1) {
            a.Add(d, 1);
        } else {
            a.Add(password.data(), 1);
        }
    }
    Digest f = a.Finish();
    // Each round hashes the digest of the round before, so the order of the Add calls is part of
    // the result.
    for (int round = 0; round < 1000; ++round) {
        Md5 c;
        if (round & 1) c.Add(password); else c.Add(f);
        if (round % 3 != 0) c.Add(salt);
        if (round % 7 != 0) c.Add(password);
        if (round & 1) c.Add(f); else c.Add(password);
        f = c.Finish();
    }
    std::string out = kMagic + salt + "$";
    const auto triple = [&](int x, int y, int z) {
        Encode(out, (uint32_t{f[x]} << 16) | (uint32_t{f[y]} << 8) | f[z], 4);
    };
    // Five triples of 4 characters and one byte of 2 make the 22 characters for 16 bytes.
    triple(0, 6, 12);
    triple(1, 7, 13);
    triple(2, 8, 14);
    triple(3, 9, 15);
    triple(4, 10, 5);
    Encode(out, f[11], 2);
    return out;
}

}  // namespace marblewick
