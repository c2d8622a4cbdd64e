// Names of every kind, right and wrong, for the naming check's own test
// (check_naming_test.py). A line that ends in "wrong: KIND" holds one
// wrong name, which the check must report as that kind on that line; no
// other line may be reported. Each such line is a whole declaration, so
// that the file compiles on its own as C++20 with them and without them.
// clang-format off
#include <cstddef>

#define GOOD_MACRO 1
#define badMacro 2 // wrong: macro definition

namespace good_space {}
namespace BadSpace {} // wrong: namespace

class GoodClass {
  public:
    void goodMethod() {}
    void bad_method() {} // wrong: method
    const char *c_str() const { return ""; }

    int goodField = 0;
    int bad_field = 0; // wrong: public member
    int trailing_ = 0; // wrong: public member

    static constexpr int goodLimit = 1;
    static constexpr int BAD_LIMIT = 2; // wrong: constexpr variable

  protected:
    int sharedState = 0;
    int shared_state_ = 0; // wrong: protected member

  private:
    int own_ = 0;
    int ownCount_ = 0;
    int plain = 0; // wrong: private member
    // NOLINTBEGIN(readability-identifier-naming): names that are fixed
    int fixedField = 0;
    // NOLINTEND(readability-identifier-naming)
};

class bad_class {}; // wrong: class
struct GoodRecord {
    int (*hash_seed)(int value); // the name of a digest's operation
};
struct badRecord {}; // wrong: struct
union GoodUnion {
    int whole;
    char bytes[4];
};
union bad_union { int whole; }; // wrong: union

enum class GoodKind { first, secondOne };
enum class bad_kind { third }; // wrong: enum
enum class OtherKind {
    Fourth, // wrong: enum constant
    FIFTH,  // wrong: enum constant
};

using GoodAlias = int;
using bad_alias = int;   // wrong: type alias
typedef int bad_typedef; // wrong: typedef

template <typename GoodType, std::size_t count> struct GoodBox {};
template <typename bad_type> struct OtherBox {}; // wrong: type template parameter
template <std::size_t Count> struct ThirdBox {}; // wrong: value template parameter

constexpr int goodConstant = 1;
constexpr int BAD_CONSTANT = 2; // wrong: constexpr variable
constexpr int PB_COMPUTE = 3;   // a control identifier
const int goodTable[] = {1, 2};
const int bad_table[] = {3, 4}; // wrong: global constant
extern const int algorithm_table[];
int goodGlobal = 0;
int bad_global = 0; // wrong: global variable

int good_function(int good_parameter) {
    int good_local = good_parameter;
    const int also_local = good_local;
    constexpr int localLimit = 5;
    [[maybe_unused]] int badLocal = 0;              // wrong: local variable
    [[maybe_unused]] const int constLocal = 0;      // wrong: local constant
    [[maybe_unused]] constexpr int local_limit = 0; // wrong: constexpr variable
    return also_local + localLimit;
}

void badFunction() {}  // wrong: function
void Bad_Function() {} // wrong: function
int other_function(int badParameter) { return badParameter; } // wrong: parameter

// Names that others give.
long MainDialogProc(long window, unsigned long message);
long AboutDialogProc(long window, unsigned long message);
void PrintTo(const GoodRecord &record, void *stream);
extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size);

int main() {
    return 0;
}
// clang-format on
