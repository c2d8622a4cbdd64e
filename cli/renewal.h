// Renewing a sequence in the login itself, RFC 2243's re-initialisation:
// the response to the server's challenge carries the passphrase for it,
// the new sequence's algorithm, count and seed, and the new secret's value
// for that count,
//
//     init-word:CURRENT:md5 499 ab1234:NEW       (init-hex: in hex)
//
// so that the server moves to the new secret without the secret crossing
// the network; its next challenge is "otp-md5 498 ab1234".
#pragma once

#include "cli/options.h"
#include "engine/challenge.h"
#include "settings/choices.h"

namespace cli {

// Runs vorlix --init for challenge, whose sequence is under algorithm, with
// the passphrases in form: the new parameters from options (else the same
// algorithm, renewalCount and a random seed of two lower-case letters and
// four digits, never the challenge's), then the current secret and the new
// one twice, then the one line on standard output (and, with --copy, on
// the clipboard). Gives the exit status: 1 for a new secret that is
// shorter than 10 characters, the current one (as the seed hash sees it:
// bytes that differ only in the eighth bit are the same while it is
// cleared) or not given the same twice, and for what fails a login too;
// 2 for a new seed that is the challenge's in any letter case. Every
// secret stays in a locked buffer and is wiped.
int run_renewal(const Options &options, const Challenge &challenge, Algorithm algorithm, Form form);

} // namespace cli
