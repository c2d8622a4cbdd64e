// Reading a secret pass phrase in a terminal: the first line of standard
// input when that is not a terminal (a pipe, a file), else the terminal's
// answer to a prompt with echo off.
#pragma once

#include <cstddef>
#include <string_view>

namespace cli {

enum class SecretRead {
    read,    // the line is in the buffer
    tooLong, // the line had more than capacity - 1 bytes; the buffer is wiped
    noInput, // the input ended before its first byte (Ctrl+D at the prompt)
    failed,  // reading failed (the terminal or standard input went away)
};

// Reads one line into buffer, at most capacity - 1 bytes and a terminator,
// its length in length; the line end (LF or CR LF) is not part of it, and
// any other byte is (NUL bytes too: length counts them). When standard
// input is not a terminal its first line is read, and nothing beyond it,
// whether or not the process has a terminal besides. Otherwise prompt is
// written to the controlling terminal (to standard error when there is
// none but standard input), echo is off while the line is read, and the
// terminal's settings come back as they were on every way out: the
// answer, an error, and every signal that ends the process and can be
// caught (the terminal is restored, then the signal ends the process as it
// would have; a signal that the process ignored stays ignored). SIGTSTP
// stops the process with the terminal restored, and the prompt comes again
// when it goes on. No byte of the secret stays anywhere but in buffer.
SecretRead read_secret(std::string_view prompt, char *buffer, std::size_t capacity,
                       std::size_t &length);

} // namespace cli
