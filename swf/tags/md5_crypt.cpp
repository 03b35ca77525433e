#include "swf/tags/md5_crypt.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "platform/random_source.h"

namespace marblewick {

const char kCryptAlphabet[65] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

namespace {

using Digest = std::array<uint8_t, 16>;

// An MD5 context of the crypto library: add bytes, then finish.
class Md5 {
public:
    Md5() : context_(EVP_MD_CTX_new()) {
        if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) != 1) {
            throw std::runtime_error("the crypto library cannot start an MD5 digest");
        }
    }
    Md5& Add(const void* data, size_t size) {
        if (size > 0 && EVP_DigestUpdate(context_.get(), data, size) != 1) {
            throw std::runtime_error("the crypto library cannot add to an MD5 digest");
        }
        return *this;
    }
    Md5& Add(const std::string& text) { return Add(text.data(), text.size()); }
    Md5& Add(const Digest& digest, size_t size = 16) { return Add(digest.data(), size); }
    Digest Finish() {
        Digest digest{};
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(context_.get(), digest.data(), &size) != 1 || size != digest.size()) {
            throw std::runtime_error("the crypto library cannot finish an MD5 digest");
        }
        return digest;
    }

private:
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> context_;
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
    for (size_t left = password.size(); left > 0; left -= std::min<size_t>(left, 16)) {
        a.Add(d, std::min<size_t>(left, 16));
    }
    d.fill(0);
    for (size_t i = password.size(); i > 0; i >>= 1) {
        if (i & 1) {
            a.Add(d, 1);
        } else {
            a.Add(password.data(), 1);
        }
    }
    Digest f = a.Finish();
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
    triple(0, 6, 12);
    triple(1, 7, 13);
    triple(2, 8, 14);
    triple(3, 9, 15);
    triple(4, 10, 5);
    Encode(out, f[11], 2);
    return out;
}

}  // namespace marblewick
