// otp_verifier: a real one-time password server for the tests, the server
// side of Cyrus SASL's OTP mechanism (RFC 2289 with RFC 2243's extended
// responses) over a sasldb file of its own.
//
//     otp_verifier FOLDER add USER ALGORITHM SEQUENCE SEED
//     otp_verifier FOLDER set-pass USER ALGORITHM
//     otp_verifier FOLDER challenge USER
//     otp_verifier FOLDER login USER
//
// FOLDER is an existing folder; it gets the user database (FOLDER/sasldb)
// and the OpenSSL configuration that loads the legacy provider, which MD4
// needs (FOLDER/openssl.cnf, named in OPENSSL_CONF for this process).
// Nothing outside FOLDER is written and no daemon is involved: the library
// looks for its configuration file in FOLDER, which holds none; its messages
// go to standard error, never to syslog; the plug-ins are the system's own.
// The mechanism's client, which add and set-pass use, looks up this
// machine's own name, as libsasl2's client always does (/etc/hosts answers
// it on a Debian machine).
//
// add       makes USER (or replaces it) with the secret pass phrase that is
//           the first line of standard input, so that the next login asks
//           "otp-ALGORITHM SEQUENCE SEED ext". ALGORITHM is md4, md5 or
//           sha1; SEQUENCE 1 to 9998; SEED 1 to 16 letters and digits. The
//           stored value is computed by the mechanism's own client code, so
//           the server holds exactly what the mechanism makes of the secret.
// set-pass  the way an administrator sets a secret (sasl_setpass, as
//           saslpasswd2 does): the mechanism picks the sequence (the next
//           challenge is 498) and the seed ("lo" and four random digits).
// challenge prints the next login's challenge and changes nothing.
// login     prints the challenge on standard output, reads one response
//           line from standard input and gives it to the mechanism.
//
// Status: 0 when the login is accepted (or the command done), 1 when the
// mechanism refuses the response (its reason on standard error), 2 on misuse
// or a set-up that failed (no such user, no OTP plug-in, no MD4, a locked
// user). add and set-pass first check that the mechanism computes RFC 2289's
// example values in all three algorithms, so that a missing digest fails the
// set-up and never looks like a refused response later; every user of FOLDER
// has passed that check, in the environment that every later run has too.
//
// What the mechanism does (libsasl2-modules-otp 2.1.28, read and tried):
// - The secret's bytes are hashed as given, after the seed: no byte loses its
//   eighth bit (S/KEY-style servers clear it), through set-pass as through
//   the mechanism's client. A secret holding a NUL byte is cut there, which
//   is why add and set-pass refuse one.
// - Seeds: a challenge shows the stored seed as stored. The mechanism's
//   client lower-cases the seed of a challenge before hashing, and a renewal
//   stores its new seed lower-cased; set-pass hashes the seed it makes from
//   the server's name as it is (read only: here the seed is "lo" and four
//   digits, lower-case anyway).
//   add stores SEED as given, for the challenge, with the value of the
//   lower-cased seed, as a client computes it.
// - Responses: six words of the standard dictionary, in any letter case,
//   apart by anything that is not a letter (or words of RFC 2289's
//   alternative dictionary when the first word is not a standard one); or
//   sixteen hex digits in any case, blanks allowed between pairs of digits
//   but not within one. A response without a prefix is tried as words, then
//   as hex; RFC 2243's "word:" and "hex:", in any letter case, allow only
//   their own form. Leading blanks and whatever follows the sixth word or
//   the sixteenth digit are ignored; a response longer than 100 bytes is
//   refused.
// - Renewal: "init-word:CURRENT:ALG COUNT SEED:NEW", or "init-hex:" with hex,
//   is accepted when CURRENT is right and the new parameters pass; NEW is
//   then kept as the value of COUNT, so the next challenge is
//   "otp-ALG COUNT-1 SEED ext". ALG is md4, md5 or sha1 in lower case; COUNT
//   1 to 9999 (after a renewal to 1 the next login is refused as expired);
//   SEED letters and digits, cut to 16 without a word, stored lower-cased,
//   and not the current seed in any letter case; anything after SEED is
//   ignored. NEW is not checked: a wrong one locks the user out. A renewal
//   refused for its parameters still uses up CURRENT: the next challenge is
//   one lower, with the old secret.
// - The sequence: a login refuses a user whose stored count is 1 or less
//   ("OTP has expired"), so the last challenge is 1; the stored count is
//   written with four digits, so add's highest challenge is 9998.
// - Locking: a challenge locks the user for five minutes; the lock is
//   released when the login ends, also unanswered, as it does whenever this
//   program exits on its own. A process killed between challenge and
//   response leaves the lock: a later login waits ten seconds, then fails
//   ("simultaneous OTP authentications not permitted"). A response more than
//   five minutes after its challenge is refused (read, not tried).
// - Digests come from OpenSSL. Without the legacy provider the mechanism's
//   MD4 does not fail but reads past its buffers (a segmentation fault).

#include <sasl/prop.h>
#include <sasl/sasl.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

namespace {

constexpr const char *serviceName = "otp-verifier";
// The server's name and realm; set-pass makes its seeds from its first two
// letters.
constexpr const char *serverName = "localhost";
constexpr const char *secretProperty = "cmusaslsecretOTP";

constexpr int statusAccepted = 0;
constexpr int statusRefused = 1;
constexpr int statusFailed = 2;

constexpr unsigned sequenceMax = 9998;
constexpr std::size_t seedMax = 16;
constexpr std::size_t lineMax = 1024;

// Loads the legacy provider beside the default one: OpenSSL 3 keeps MD4
// there.
constexpr std::string_view opensslConfig = "openssl_conf = openssl_init\n"
                                           "\n"
                                           "[openssl_init]\n"
                                           "providers = provider_sect\n"
                                           "\n"
                                           "[provider_sect]\n"
                                           "default = default_sect\n"
                                           "legacy = legacy_sect\n"
                                           "\n"
                                           "[default_sect]\n"
                                           "activate = 1\n"
                                           "\n"
                                           "[legacy_sect]\n"
                                           "activate = 1\n";

struct Algorithm {
    const char *name;
    const char *rfcValue; // "This is a test.", seed "TeSt", count 1
};

constexpr std::array<Algorithm, 3> algorithms = {{
    {"md4", "63473ef01cd0b444"},
    {"md5", "7965e05436f5029f"},
    {"sha1", "63d936639734385b"},
}};

struct Setup {
    std::string folder;
    std::string sasldb;
    std::string mda = "md5"; // the algorithm set-pass uses
};

Setup setup;

[[noreturn]] void fail(const std::string &message) {
    std::cerr << "otp_verifier: " << message << '\n';
    std::exit(statusFailed);
}

// sasl_callback_t keeps every procedure as int (*)(void).
using CallbackProcedure = int (*)();

template <typename Procedure> CallbackProcedure callback_procedure(Procedure *procedure) {
    return reinterpret_cast<CallbackProcedure>(reinterpret_cast<void (*)()>(procedure));
}

int get_option(void *, const char *plugin, const char *option, const char **result, unsigned *len) {
    std::string_view name = option;
    const char *value = nullptr;
    if (plugin == nullptr) {
        if (name == "mech_list")
            value = "otp";
        if (name == "auxprop_plugin")
            value = "sasldb";
        if (name == "sasldb_path")
            value = setup.sasldb.c_str();
    } else if (std::string_view(plugin) == "OTP" && name == "otp_mda") {
        value = setup.mda.c_str();
    }
    if (value == nullptr)
        return SASL_FAIL;
    *result = value;
    if (len != nullptr)
        *len = static_cast<unsigned>(std::strlen(value));
    return SASL_OK;
}

int log_message(void *, int level, const char *message) {
    if (level <= SASL_LOG_ERR)
        std::cerr << "otp_verifier: sasl: " << message << '\n';
    return SASL_OK;
}

sasl_callback_t globalCallbacks[] = {
    {SASL_CB_GETOPT, callback_procedure(&get_option), nullptr},
    {SASL_CB_LOG, callback_procedure(&log_message), nullptr},
    {SASL_CB_LIST_END, nullptr, nullptr},
};

void write_openssl_config() {
    const std::string path = setup.folder + "/openssl.cnf";
    const std::string temporary = path + ".new";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("cannot write " + temporary + ": " + std::strerror(errno));
    bool written = write(fd, opensslConfig.data(), opensslConfig.size()) ==
                   static_cast<ssize_t>(opensslConfig.size());
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        fail("cannot write " + path + ": " + std::strerror(errno));
    }
    // Read when the OTP plug-in first uses OpenSSL, after this.
    setenv("OPENSSL_CONF", path.c_str(), 1);
}

// The library keeps the last message any part of it set, which need not be
// about the call that failed: clear it before a call whose failure is
// reported.
void clear_detail(sasl_conn_t *conn) {
    sasl_seterror(conn, SASL_NOLOG, "%s", "");
}

// "SASL(-13): authentication failure: MESSAGE" for the call's result and the
// library's message.
std::string detail(sasl_conn_t *conn, int result) {
    std::string text =
        "SASL(" + std::to_string(result) + "): " + sasl_errstring(result, nullptr, nullptr);
    // sasl_errdetail gives "SASL(CODE): TEXT: MESSAGE", where CODE and TEXT
    // may be of an earlier call; no TEXT holds ": ".
    std::string_view library = conn != nullptr ? sasl_errdetail(conn) : "";
    std::size_t first = library.find(": ");
    std::size_t second = first == library.npos ? first : library.find(": ", first + 2);
    if (second != library.npos && second + 2 < library.size()) {
        text += ": " + std::string(library.substr(second + 2));
    }
    if (result == SASL_NOMECH) {
        text += " (are libsasl2-modules-otp and libsasl2-modules-db installed?)";
    }
    return text;
}

// --- the mechanism's client, which computes values from a secret ----------

struct ClientSecret {
    std::string user;
    std::vector<unsigned char> storage; // a sasl_secret_t
};

int get_client_name(void *context, int, const char **result, unsigned *len) {
    const auto *secret = static_cast<const ClientSecret *>(context);
    *result = secret->user.c_str();
    if (len != nullptr)
        *len = static_cast<unsigned>(secret->user.size());
    return SASL_OK;
}

int get_client_secret(sasl_conn_t *, void *context, int, sasl_secret_t **result) {
    auto *secret = static_cast<ClientSecret *>(context);
    *result = reinterpret_cast<sasl_secret_t *>(secret->storage.data());
    return SASL_OK;
}

// The 8-byte value, as 16 lower-case hex digits, that the mechanism's client
// computes for the challenge "otp-ALGORITHM SEQUENCE SEED ext", or "" with
// the reason in *why.
std::string client_value(const std::string &algorithm, unsigned sequence, const std::string &seed,
                         const std::string &secret, std::string *why) {
    ClientSecret context{"someone", {}};
    context.storage.assign(sizeof(sasl_secret_t) + secret.size(), 0);
    auto *stored = reinterpret_cast<sasl_secret_t *>(context.storage.data());
    stored->len = static_cast<unsigned long>(secret.size());
    std::memcpy(stored->data, secret.data(), secret.size());

    sasl_callback_t callbacks[] = {
        {SASL_CB_AUTHNAME, callback_procedure(&get_client_name), &context},
        {SASL_CB_USER, callback_procedure(&get_client_name), &context},
        {SASL_CB_PASS, callback_procedure(&get_client_secret), &context},
        {SASL_CB_LIST_END, nullptr, nullptr},
    };
    sasl_conn_t *conn = nullptr;
    int result = sasl_client_new(serviceName, serverName, nullptr, nullptr, callbacks, 0, &conn);
    std::string value;
    const char *out = nullptr;
    unsigned out_len = 0;
    const char *mechanism = nullptr;
    if (result == SASL_OK) {
        result = sasl_client_start(conn, "OTP", nullptr, &out, &out_len, &mechanism);
    }
    if (result == SASL_CONTINUE) {
        const std::string challenge =
            "otp-" + algorithm + " " + std::to_string(sequence) + " " + seed + " ext";
        clear_detail(conn);
        result = sasl_client_step(conn, challenge.data(), static_cast<unsigned>(challenge.size()),
                                  nullptr, &out, &out_len);
    }
    if (result == SASL_OK) {
        // "hex:VALUE", or, below the count where the client renews by itself,
        // "init-hex:VALUE:...".
        std::string_view response(out, out_len);
        std::size_t colon = response.find(':');
        if (colon != std::string_view::npos && response.size() >= colon + 17) {
            value = response.substr(colon + 1, 16);
        } else {
            *why = "the mechanism's client answered " + std::string(response);
        }
    } else {
        *why = detail(conn, result);
    }
    sasl_dispose(&conn);
    explicit_bzero(context.storage.data(), context.storage.size());
    return value;
}

// Each in a process of its own: without a digest the mechanism does not
// fail but reads past its buffers (MD4 without OpenSSL's legacy provider
// ends in a segmentation fault).
void check_digests() {
    for (const Algorithm &algorithm : algorithms) {
        const std::string name = algorithm.name;
        pid_t child = fork();
        if (child < 0)
            fail(std::string("cannot fork: ") + std::strerror(errno));
        if (child == 0) {
            std::string why;
            std::string value = client_value(name, 1, "test", "This is a test.", &why);
            if (value.empty()) {
                std::cerr << "otp_verifier: the OTP mechanism cannot compute " << name << ": "
                          << why << '\n';
            } else if (value != algorithm.rfcValue) {
                std::cerr << "otp_verifier: the OTP mechanism computes " << name
                          << " wrongly: " << value << " where RFC 2289's example has "
                          << algorithm.rfcValue << '\n';
            }
            _exit(value == algorithm.rfcValue ? 0 : 1);
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status)) {
            fail("the OTP mechanism crashes computing " + name + " (signal " +
                 std::to_string(WTERMSIG(status)) + "): OpenSSL does not give it the digest" +
                 (name == "md4" ? " (MD4 needs the legacy provider)" : ""));
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fail("the OTP mechanism does not compute " + name +
                 " (is libsasl2-modules-otp installed?)");
        }
    }
}

// --- the server ------------------------------------------------------------

sasl_conn_t *new_server() {
    sasl_conn_t *conn = nullptr;
    int result =
        sasl_server_new(serviceName, serverName, nullptr, nullptr, nullptr, nullptr, 0, &conn);
    if (result != SASL_OK)
        fail("no server connection: " + detail(conn, result));
    return conn;
}

// Starts a login of user: the challenge, or a failure.
std::string start_login(sasl_conn_t *conn, const std::string &user) {
    // The client's first message: an empty authorization name, NUL, the user.
    std::string first = std::string(1, '\0') + user;
    const char *out = nullptr;
    unsigned out_len = 0;
    clear_detail(conn);
    int result = sasl_server_start(conn, "OTP", first.data(), static_cast<unsigned>(first.size()),
                                   &out, &out_len);
    if (result != SASL_CONTINUE) {
        std::string why = detail(conn, result);
        sasl_dispose(&conn);
        fail("no challenge for " + user + ": " + why);
    }
    return std::string(out, out_len);
}

void store_secret(sasl_conn_t *conn, const std::string &user, const std::string &record) {
    if (sasl_auxprop_store(conn, nullptr, nullptr) != SASL_OK) {
        fail("no sasldb to store users in (is libsasl2-modules-db installed?)");
    }
    const char *request[] = {secretProperty, nullptr};
    struct propctx *properties = prop_new(0);
    int result = properties != nullptr ? SASL_OK : SASL_NOMEM;
    if (result == SASL_OK)
        result = prop_request(properties, request);
    // Stored with its terminating NUL, as the mechanism stores it.
    if (result == SASL_OK) {
        result = prop_set(properties, secretProperty, record.c_str(),
                          static_cast<int>(record.size() + 1));
    }
    if (result == SASL_OK) {
        clear_detail(conn);
        result = sasl_auxprop_store(conn, properties, user.c_str());
    }
    prop_dispose(&properties);
    if (result != SASL_OK)
        fail("cannot store " + user + ": " + detail(conn, result));
}

// --- arguments ---------------------------------------------------------------

std::string user_argument(const std::string &text) {
    bool ok = !text.empty() && text.size() <= 64;
    for (unsigned char c : text)
        ok = ok && (std::isalnum(c) || c == '.' || c == '_' || c == '-');
    if (!ok)
        fail("USER must be letters, digits, '.', '_' or '-'");
    return text;
}

std::string algorithm_argument(const std::string &text) {
    for (const Algorithm &algorithm : algorithms) {
        if (text == algorithm.name)
            return text;
    }
    fail("ALGORITHM must be md4, md5 or sha1, not '" + text + "'");
}

unsigned sequence_argument(const std::string &text) {
    unsigned value = 0;
    bool digits = !text.empty() && text.size() <= 4;
    for (unsigned char c : text) {
        digits = digits && std::isdigit(c);
        value = value * 10 + (c - '0');
    }
    if (!digits || value < 1 || value > sequenceMax) {
        fail("SEQUENCE must be 1 to " + std::to_string(sequenceMax) + ", not '" + text + "'");
    }
    return value;
}

std::string seed_argument(const std::string &text) {
    bool ok = !text.empty() && text.size() <= seedMax;
    for (unsigned char c : text)
        ok = ok && std::isalnum(c);
    if (!ok)
        fail("SEED must be 1 to 16 letters and digits, not '" + text + "'");
    return text;
}

// The first line of standard input, without its line end.
std::string read_line(const char *what) {
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
        if (line.size() >= lineMax)
            fail(std::string(what) + " is too long");
        line.push_back(static_cast<char>(c));
    }
    if (c == EOF && line.empty())
        fail(std::string("no ") + what + " on standard input");
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string read_secret() {
    std::string secret = read_line("secret pass phrase");
    if (secret.find('\0') != std::string::npos) {
        fail("the secret pass phrase holds a NUL byte, which the mechanism cuts it at");
    }
    return secret;
}

void wipe(std::string &text) {
    explicit_bzero(text.data(), text.size());
}

std::string lower(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// --- the commands ------------------------------------------------------------

int add(const std::vector<std::string> &args) {
    if (args.size() != 4)
        fail("usage: otp_verifier FOLDER add USER ALGORITHM SEQUENCE SEED");
    const std::string user = user_argument(args[0]);
    const std::string algorithm = algorithm_argument(args[1]);
    const unsigned sequence = sequence_argument(args[2]);
    const std::string seed = seed_argument(args[3]);
    std::string secret = read_secret();
    check_digests();

    // The server keeps the value of the last accepted login, one step above
    // the challenge's, and its count.
    std::string why;
    std::string value = client_value(algorithm, sequence + 1, lower(seed), secret, &why);
    wipe(secret);
    if (value.empty())
        fail("cannot compute the stored value: " + why);

    // The mechanism's record: algorithm, count, seed, value and the lock's
    // end (none).
    char count[8];
    std::snprintf(count, sizeof count, "%04u", sequence + 1);
    const std::string record =
        algorithm + '\t' + count + '\t' + seed + '\t' + value + '\t' + std::string(20, '0');
    sasl_conn_t *conn = new_server();
    store_secret(conn, user, record);
    sasl_dispose(&conn);
    return statusAccepted;
}

int set_pass(const std::vector<std::string> &args) {
    if (args.size() != 2)
        fail("usage: otp_verifier FOLDER set-pass USER ALGORITHM");
    const std::string user = user_argument(args[0]);
    setup.mda = algorithm_argument(args[1]);
    std::string secret = read_secret();
    check_digests();
    sasl_conn_t *conn = new_server();
    // No clear copy of the secret beside the mechanism's value.
    clear_detail(conn);
    int result =
        sasl_setpass(conn, user.c_str(), secret.data(), static_cast<unsigned>(secret.size()),
                     nullptr, 0, SASL_SET_CREATE | SASL_SET_NOPLAIN);
    wipe(secret);
    if (result != SASL_OK)
        fail("cannot set the secret of " + user + ": " + detail(conn, result));
    sasl_dispose(&conn);
    return statusAccepted;
}

int challenge(const std::vector<std::string> &args) {
    if (args.size() != 1)
        fail("usage: otp_verifier FOLDER challenge USER");
    sasl_conn_t *conn = new_server();
    std::string text = start_login(conn, args[0]);
    // Ending the login unanswered releases the lock and keeps the sequence.
    sasl_dispose(&conn);
    std::cout << text << std::endl;
    return statusAccepted;
}

int login(const std::vector<std::string> &args) {
    if (args.size() != 1)
        fail("usage: otp_verifier FOLDER login USER");
    sasl_conn_t *conn = new_server();
    std::string text = start_login(conn, args[0]);
    std::cout << text << std::endl;
    if (!std::cout) {
        sasl_dispose(&conn);
        fail("cannot write the challenge");
    }
    std::string response;
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF && c != '\n') {
        any = true;
        if (response.size() < lineMax)
            response.push_back(static_cast<char>(c));
    }
    if (!any && c == EOF) {
        sasl_dispose(&conn);
        fail("no response on standard input");
    }
    if (!response.empty() && response.back() == '\r')
        response.pop_back();
    const char *out = nullptr;
    unsigned out_len = 0;
    clear_detail(conn);
    int result = sasl_server_step(conn, response.data(), static_cast<unsigned>(response.size()),
                                  &out, &out_len);
    int status = statusAccepted;
    if (result != SASL_OK) {
        std::cerr << "otp_verifier: refused: " << detail(conn, result) << '\n';
        status = statusRefused;
    }
    sasl_dispose(&conn);
    return status;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.size() < 2) {
        fail("usage: otp_verifier FOLDER add|set-pass|challenge|login USER ...");
    }
    umask(077);
    // The library sends what the plug-ins log without a connection to
    // syslog, past the callback below; it never logs at LOG_EMERG.
    setlogmask(LOG_MASK(LOG_EMERG));
    setup.folder = args[0];
    struct stat folder_status {};
    if (stat(setup.folder.c_str(), &folder_status) != 0 || !S_ISDIR(folder_status.st_mode)) {
        fail("no folder " + setup.folder);
    }
    setup.sasldb = setup.folder + "/sasldb";
    const std::string command = args[1];
    args.erase(args.begin(), args.begin() + 2);

    write_openssl_config();
    // No configuration file of the system: FOLDER holds none.
    setenv("SASL_CONF_PATH", setup.folder.c_str(), 1);
    int result = sasl_server_init(globalCallbacks, serviceName);
    if (result != SASL_OK)
        fail(std::string("no SASL server: ") + detail(nullptr, result));
    result = sasl_client_init(globalCallbacks);
    if (result != SASL_OK)
        fail(std::string("no SASL client: ") + detail(nullptr, result));

    int status = statusFailed;
    if (command == "add") {
        status = add(args);
    } else if (command == "set-pass") {
        status = set_pass(args);
    } else if (command == "challenge") {
        status = challenge(args);
    } else if (command == "login") {
        status = login(args);
    } else {
        fail("unknown command " + command);
    }
    sasl_done();
    return status;
}
