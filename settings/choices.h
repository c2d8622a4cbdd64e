// The three choices of the main dialog's option groups, each one type with
// one table: the hash algorithm, the form of a passphrase and the line end
// of a clipboard copy. The profile keeps each as a number (hashAlg,
// dispWord, appendStr); OtpSettings converts between the two.
#pragma once

#include <cstddef>
#include <cstdint>

enum class Algorithm { md4, md5, sha1 };
enum class Form { words, hex };
enum class LineEnd { none, cr, lf };

struct AlgorithmRow {
    Algorithm choice;
    const char *name;     // as algorithmName() gives it, and the title shows it
    std::uint32_t stored; // hashAlg
};

struct FormRow {
    Form choice;
    std::int32_t stored; // dispWord as the dialog stores it; any non-zero reads as words
};

struct LineEndRow {
    LineEnd choice;
    const char *text;     // what a copy appends, as appendText() gives it
    std::uint32_t stored; // appendStr
};

// In the order of the enumerators.
inline constexpr AlgorithmRow algorithmRows[] = {
    {Algorithm::md4, "MD4", 0},
    {Algorithm::md5, "MD5", 1},
    {Algorithm::sha1, "SHA1", 2},
};
inline constexpr FormRow formRows[] = {
    {Form::words, 1},
    {Form::hex, 0},
};
inline constexpr LineEndRow lineEndRows[] = {
    {LineEnd::none, "", 0},
    {LineEnd::cr, "\r", 1},
    {LineEnd::lf, "\n", 2},
};

// The row of a choice in its table.
template <typename Row, std::size_t count>
constexpr const Row &row_of(const Row (&rows)[count], decltype(Row::choice) choice) {
    return rows[static_cast<std::size_t>(choice)];
}

template <typename Row, std::size_t count>
constexpr bool in_enumerator_order(const Row (&rows)[count]) {
    for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(rows[i].choice) != i) {
            return false;
        }
    }
    return true;
}
static_assert(in_enumerator_order(algorithmRows));
static_assert(in_enumerator_order(formRows));
static_assert(in_enumerator_order(lineEndRows));

// "MD4", "MD5", "SHA1".
constexpr const char *algorithm_name(Algorithm algorithm) {
    return row_of(algorithmRows, algorithm).name;
}

// "", "\r", "\n".
constexpr const char *line_end_text(LineEnd line_end) {
    return row_of(lineEndRows, line_end).text;
}
