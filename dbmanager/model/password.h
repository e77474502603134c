#pragma once
// The user password of the protections, kept only as a salted slow hash:
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in base64).
#include <string>
#include <string_view>

namespace dbm {

inline constexpr int kPasswordIterations = 600000;
inline constexpr int kPasswordMinIterations = 1000;

// The count a new hash uses: kPasswordIterations, or CORVANE_DBM_HASH_ITERATIONS when it is lower
// (never below kPasswordMinIterations).
int PasswordIterations();

// A new hash of `password` (UTF-8) with a fresh random salt; "" for an empty password.
std::string HashPassword(std::string_view password);
// True when `stored` is in the hash form.
bool IsPasswordHash(std::string_view stored);
// True when `entry` is the password of `stored` (the count stored in the hash is used); false for
// an empty or malformed stored value.
bool CheckPassword(std::string_view entry, std::string_view stored);

} // namespace dbm
