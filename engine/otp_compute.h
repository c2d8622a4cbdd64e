// The passphrase for the challenge parameters and the secret pass phrase,
// with the algorithm and the form that appSettings holds.
#pragma once

// The passphrase for a challenge (parameters as parse_challenge reads
// them) and the secret, written into output (at least 30 bytes); returns
// output. The algorithm is the one the parameters name, else the one that
// appSettings names; the form (six words or hex) is appSettings'. Returns
// null, leaving output as it was, when the parameters are no challenge,
// neither they nor the settings name a known algorithm, or the seed hash
// cannot get its memory. See compute_passphrase (engine/passphrase.h).
char *otp_compute(const char *parameters, const char *secret, char *output);
