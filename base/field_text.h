// A text that is shown and edited: a title, a label, what a field holds.
// A text that is a secret (a pass phrase as it is typed) lives in a
// SecretBuffer of its own and nowhere else; any other in plain memory.
// Either way every byte that the text gives up is overwritten at once,
// and the text is always terminated. Which of the two a text is, is
// decided when it is made and is this type's business alone: callers set,
// read, cut and clear it the same way.
#pragma once

#include "base/secret_buffer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace base {

class FieldText {
  public:
    FieldText() = default; // plain, empty
    // An empty text that is a secret.
    static FieldText secret();

    FieldText(FieldText &&other) noexcept = default;
    FieldText &operator=(FieldText &&other) noexcept;
    FieldText(const FieldText &) = delete;
    FieldText &operator=(const FieldText &) = delete;
    ~FieldText();

    bool isSecret() const { return secret_ != nullptr; }
    std::string_view view() const;
    const char *c_str() const;
    std::size_t size() const { return view().size(); }
    // The most bytes the text can hold: a secret buffer's capacity, or as
    // many as memory takes.
    std::size_t capacity() const;

    // Replaces the text, or adds to its end. False, changing nothing, when
    // the result would not fit. text must not lie in this one.
    bool assign(std::string_view text);
    bool append(std::string_view text);
    void clear();
    // Cuts the text to at most limit bytes, never inside a UTF-8 character
    // (base::utf8_fit). True when it was longer.
    bool cutTo(std::size_t limit);

  private:
    std::string plain_;
    std::unique_ptr<SecretBuffer> secret_;
};

} // namespace base
