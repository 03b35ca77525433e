/*
 * Checks the salted MD5 password hash and the protect tag that stores it. The hash is compared
 * with what the openssl program prints for the same password and salt, so the tests need that
 * program on the path. The tag tests then follow a password from the Password field through a
 * write, which leaves the hash in PasswordHash, and a stored hash through reading and writing
 * back. The last test checks the tag's place in a movie and its effect on the version.
 */
#include <marblewick/swf/tags/protect.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_movie.h>
#include "swf/tags/md5_crypt.h"
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

// What `openssl passwd -1 -salt SALT PASSWORD` prints, run without a shell.
std::string OpenSslHash(const std::string& password, const std::string& salt) {
    // The failure texts returned below can't equal a hash, so a missing or failing openssl fails
    // the comparison instead of passing unnoticed.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    // The child sends its standard output into the pipe and becomes openssl. The arguments go over
    // as separate strings, so salts with $ or / need no quoting. If execlp fails, _exit ends the
    // child at once with 127, without running the test program's exit handlers.
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execlp("openssl", "openssl", "passwd", "-1", "-salt", salt.c_str(), password.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent has closed its own write end by now; otherwise read would never report the end of
    // the output and the loop would hang.
    std::string out;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    // Waiting comes after the pipe has been drained, so the child can't block on a full pipe while
    // the parent waits for it.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "openssl failed";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// One password and salt pair; name becomes the suffix of the test's name.
struct CryptCase {
    const char* name;
    std::string password;
    std::string salt;
    std::string expectSalt;  // empty: drawn at random
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const CryptCase& c, std::ostream* os) { *os << c.name; }

class MD5CryptTest : public ::testing::TestWithParam<CryptCase> {};

TEST_P(MD5CryptTest, MatchesOpenSsl) {
    const auto& c = GetParam();
    const std::string hash = MD5Crypt(c.password, c.salt);
    // The 16-byte digest is 128 bits, which takes 22 characters of six bits. This is an ASSERT
    // because the salt is cut out of the hash by position just below.
    ASSERT_TRUE(std::regex_match(hash, std::regex(R"(\$1\$[./0-9A-Za-z]{2}\$[./0-9A-Za-z]{22})"))) << hash;
    const std::string salt = hash.substr(3, 2);
    if (!c.expectSalt.empty()) {
        EXPECT_EQ(salt, c.expectSalt);
    }
    // The salt is taken from the hash itself, so cases with a randomly drawn salt can be compared
    // too.
    EXPECT_EQ(hash, OpenSslHash(c.password, salt));
    EXPECT_EQ(MD5Crypt(c.password, salt), hash);  // the same password and salt: the same hash
}

// A leading $1$ is skipped and the salt is cut to two characters; one shorter than two is replaced
// by a drawn one. The passwords cover none, one, 16 (the digest length) and 205 bytes, and
// non-ASCII text in two encodings, since the hash works on bytes.
INSTANTIATE_TEST_SUITE_P(
    Passwords, MD5CryptTest,
    ::testing::Values(CryptCase{"Plain", "secret", "ab", "ab"},
                      CryptCase{"EmptySaltIsDrawn", "secret", "", ""},
                      CryptCase{"OneCharacterSaltIsDrawn", "secret", "x", ""},
                      CryptCase{"PrefixedSalt", "secret", "$1$cd", "cd"},
                      CryptCase{"PrefixedLongSalt", "secret", "$1$cdefgh", "cd"},
                      CryptCase{"LongSaltIsCut", "secret", "cdefgh", "cd"},
                      CryptCase{"EmptyPassword", "", "ab", "ab"},
                      CryptCase{"OneCharacter", "a", "Zz", "Zz"},
                      CryptCase{"SixteenBytes", "0123456789abcdef", "./", "./"},
                      CryptCase{"Long", std::string(200, 'w') + "!tail", "q9", "q9"},
                      CryptCase{"Utf8", "p\xC3\xA4ssw\xC3\xB6rd \xE6\x97\xA5\xE6\x9C\xAC", "u8", "u8"},
                      CryptCase{"Windows1252", "p\xE4ssw\xF6rd", "cp", "cp"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Protect, WithoutAPasswordTheBodyIsEmpty) {
    TSWFProtect protect;
    // 24 * 64 + 0 = 0x0600: a bare header with length zero, without even the reserved word.
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { protect.WriteTag(e); })), "00 06");
    EXPECT_EQ(protect.RequiredVersion(), 2);
}

TEST(Protect, APasswordIsStoredAsAFreshHash) {
    TSWFProtect protect;
    protect.Password = "secret";
    const auto bytes = Written([&](TBitsEngine& e) { protect.WriteTag(e); });
    // The body is 2 reserved bytes, 28 characters of hash and a closing zero, 31 in all or 0x1F.
    ASSERT_EQ(bytes.size(), 2u + 31u);
    EXPECT_EQ(ToHex({bytes.begin(), bytes.begin() + 4}), "1F 06 00 00");  // short header, reserved word
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_EQ(protect.RequiredVersion(), 5);
    const std::string hash(bytes.begin() + 4, bytes.end() - 1);
    EXPECT_EQ(hash, protect.PasswordHash);
    EXPECT_EQ(hash, OpenSslHash("secret", hash.substr(3, 2)));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("secret"), std::string::npos);

    // Every write draws a new salt.
    std::set<std::string> hashes;
    for (int i = 0; i < 6; ++i) {
        Written([&](TBitsEngine& e) { protect.WriteTag(e); });
        hashes.insert(protect.PasswordHash);
    }
    // Two characters out of 64 give 4096 salts, so two writes may draw the same one. The test
    // therefore asks for more than one hash, not for six.
    EXPECT_GT(hashes.size(), 1u);
}

TEST(Protect, AStoredHashIsWrittenBackUnchanged) {
    const auto body = Hex("00 00") ;
    std::vector<uint8_t> withHash = body;
    const std::string hash = "$1$ab$6eC4Vf7fpPM7hU/4ld6oM/";
    withHash.insert(withHash.end(), hash.begin(), hash.end());
    withHash.push_back(0);
    TSWFProtect read;
    EXPECT_EQ(ReadTagBody(read, withHash), withHash.size());
    EXPECT_EQ(read.PasswordHash, hash);
    EXPECT_TRUE(read.Password.empty());
    // With Password empty the writer keeps the stored hash and draws no new salt, so the bytes
    // match exactly.
    EXPECT_EQ(Written([&](TBitsEngine& e) { read.WriteBody(e); }), withHash);

    TSWFProtect empty;
    // An empty body is valid and means no password, but a single byte, as below, is half a
    // reserved word and is refused.
    EXPECT_EQ(ReadTagBody(empty, {}), 0u);
    EXPECT_TRUE(empty.PasswordHash.empty());

    TSWFProtect broken;
    EXPECT_THROW(ReadTagBody(broken, Hex("00")), FormatError);
}

TEST(Protect, MovieWritesItAfterTheBackground) {
    TFlashMovie movie(0, 0, 2000, 2000, 12);
    // Version 3 is below what a password needs, so building the movie has to raise it to 5.
    movie.SetVersion(3);
    movie.GetBackgroundColor().SetRGB(MakeRGB(1, 2, 3));
    movie.Protect = true;
    movie.Password = "pw";
    movie.ShowFrame();
    movie.BuildBody();
    const auto& body = movie.Body.Bytes();
    ASSERT_GT(body.size(), 10u);
    EXPECT_EQ(ToHex({body.begin() + 5, body.begin() + 7}), "1F 06");  // after the 5-byte background tag
    EXPECT_EQ(movie.Version, 5);
}

}  // namespace
}  // namespace marblewick
