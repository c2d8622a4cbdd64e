// Reading the secret pass phrase in a terminal: from the controlling
// terminal with echo off, or from standard input when there is none.
#pragma once

#include <cstddef>

namespace cli {

enum class SecretRead {
    read,    // the secret is in the buffer
    tooLong, // the line had more than capacity - 1 bytes; the buffer is wiped
    noInput, // standard input ended before its first byte
    failed,  // reading failed (the terminal or standard input went away)
};

// Reads one line into buffer, at most capacity - 1 bytes and a terminator,
// its length in length; the line end (LF or CR LF) is not part of it. With
// a controlling terminal, "Secret pass phrase: " is written to it and echo
// is off while the line is read; the terminal's settings come back as they
// were on every way out: the answer, an error, and the signals that end or
// stop the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT end it after the
// terminal is restored; SIGTSTP stops it with the terminal restored, and
// the prompt comes again when it goes on). Without a controlling terminal
// the first line of standard input is read, and nothing beyond it. No
// byte of the secret stays anywhere but in buffer.
SecretRead read_secret(char *buffer, std::size_t capacity, std::size_t &length);

} // namespace cli
