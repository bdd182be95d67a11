#pragma once

/// An ASCII letter in the other case; every other byte, UTF-8 included,
/// as it is. Receipt numbers and the find box compare so, as SQLite's
/// NOCASE does.
constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

constexpr char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}
