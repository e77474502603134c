/*
 * Makes and checks salted PBKDF2-SHA256 password strings. HashPassword picks a count, draws a salt
 * and runs derive; CheckPassword takes the string apart with parse and runs derive again with the
 * salt and count found there. Hashes made with different counts therefore keep working side by
 * side. No state is kept between calls.
 */
#include "dbmanager/model/password.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <cstdlib>
#include <string>

namespace dbm {

namespace {
constexpr std::string_view kPrefix = "pbkdf2-sha256$";
constexpr int kKeyLength = 32;
constexpr int kSaltLength = 16;

struct Parsed {
    int iterations = 0;
    QByteArray salt, hash;
};

// May leave `out` partly filled when it answers false, so its fields count only after true.
bool parse(std::string_view s, Parsed& out) {
    if (s.substr(0, kPrefix.size()) != kPrefix) return false;
    s.remove_prefix(kPrefix.size());
    auto d1 = s.find('$');
    // Nine digits at most keep the sum below within a 32-bit long: 999999999 is under 2147483647.
    if (d1 == std::string_view::npos || d1 == 0 || d1 > 9) return false;
    long it = 0;
    for (char c : s.substr(0, d1)) {
        if (c < '0' || c > '9') return false;
        it = it * 10 + (c - '0');
    }
    if (it < 1 || it > 100000000) return false;
    auto rest = s.substr(d1 + 1);
    auto d2 = rest.find('$');
    if (d2 == std::string_view::npos) return false;
    auto decode = [](std::string_view b64, QByteArray& to) {
        auto r = QByteArray::fromBase64Encoding(QByteArray(b64.data(), static_cast<qsizetype>(b64.size())),
                                                QByteArray::AbortOnBase64DecodingErrors);
        // Strict decoding also refuses a surplus '$', which is no base64 character.
        if (!r) return false;
        to = *r;
        return !to.isEmpty();
    };
    if (!decode(rest.substr(0, d2), out.salt) || !decode(rest.substr(d2 + 1), out.hash)) return false;
    out.iterations = static_cast<int>(it);
    return out.hash.size() == kKeyLength;
}

QByteArray derive(std::string_view password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                              QByteArray(password.data(), static_cast<qsizetype>(password.size())),
                                              salt, iterations, kKeyLength);
}
} // namespace

int PasswordIterations() {
    int n = kPasswordIterations;
    if (const char* env = std::getenv("CORVANE_DBM_HASH_ITERATIONS")) {
        char* end = nullptr;
        long v = std::strtol(env, &end, 10);
        // Only a complete number below the default is taken: "5000" gives 5000, "5000x" and
        // "900000" keep 600000, and "10" is raised to 1000 below.
        if (end != env && *end == '\0' && v < n) n = static_cast<int>(v);
    }
    return n < kPasswordMinIterations ? kPasswordMinIterations : n;
}

std::string HashPassword(std::string_view password) {
    if (password.empty()) return {};
    QByteArray salt(kSaltLength, '\0');
    // fillRange counts 32-bit words, so 16 bytes are 4 words; kSaltLength must stay a multiple of
    // 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltLength / 4);
    const int iterations = PasswordIterations();
    QByteArray hash = derive(password, salt, iterations);
    return std::string(kPrefix) + std::to_string(iterations) + "$" + salt.toBase64().toStdString() + "$" +
           hash.toBase64().toStdString();
}

bool IsPasswordHash(std::string_view stored) {
    Parsed p;
    return parse(stored, p);
}

bool CheckPassword(std::string_view entry, std::string_view stored) {
    Parsed p;
    if (!parse(stored, p)) return false;
    const QByteArray got = derive(entry, p.salt, p.iterations);
    if (got.size() != p.hash.size()) return false;
    // Collects the differences of all bytes, so the loop's length does not depend on where the
    // first mismatch lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < got.size(); ++i) diff |= static_cast<unsigned char>(got[i] ^ p.hash[i]);
    return diff == 0;
}

} // namespace dbm
