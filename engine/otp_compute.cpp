/*
 * Joins the challenge parser, the global settings and compute_passphrase into one call, and folds
 * each kind of failure into a null result.
 */
#include "engine/otp_compute.h"

#include "engine/challenge.h"
#include "engine/passphrase.h"
#include "globals/globals.h"
#include "settings/otp_settings.h"

char *otp_compute(const char *parameters, const char *secret, char *output) {
    // appSettings is null outside a Session's life, so such a call ends here.
    if (appSettings == nullptr || parameters == nullptr || secret == nullptr || output == nullptr) {
        return nullptr;
    }
    Challenge challenge;
    if (parse_challenge(parameters, challenge) != ChallengeError::none) {
        return nullptr;
    }
    const PassphraseError error = compute_passphrase(challenge, appSettings->algorithm(),
                                                     appSettings->form(), secret, output);
    return error == PassphraseError::none ? output : nullptr;
}
