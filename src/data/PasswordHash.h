#pragma once

#include <QString>

/// Passwords are kept as salted Argon2id hashes (libsodium's "$argon2id$..."
/// strings). An empty password is a valid password and is hashed like any
/// other. Every window that writes or checks a password goes through here.

/// A new hash of @p password (a fresh random salt each time); empty on the
/// (out-of-memory) failure of the hashing library.
QString HashPassword(const QString& password);

/// True when @p password matches @p hash.
bool VerifyPassword(const QString& password, const QString& hash);

/// For the test programs only, which make hundreds of users: hashes made
/// afterwards cost the least that Argon2id allows. The program itself never
/// calls it; a stored hash carries its own cost, so checking is unchanged.
void UseCheapPasswordHashesForTests();
