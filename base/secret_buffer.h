// A text that is a secret (a pass phrase as it is typed), kept in a page
// of memory of its own: locked, so that it is never written to swap, and
// left out of core files. Every byte that the text gives up is overwritten
// at once: the tail of an edit that shortens it, all of it when it is
// released. Bytes past the text are always zero, so the text is always
// terminated. The capacity is fixed and far above any field's limit; the
// buffer never grows, so its text is never copied behind its back.
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

class SecretBuffer {
  public:
    // Bytes of text; with its terminator it fills one 4 KiB page.
    static constexpr std::size_t capacity = 4095;

    SecretBuffer();
    ~SecretBuffer();
    SecretBuffer(const SecretBuffer &) = delete;
    SecretBuffer &operator=(const SecretBuffer &) = delete;

    std::string_view view() const { return {bytes_, size_}; }
    const char *c_str() const { return bytes_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Whether the page is locked in memory. Where the system refuses
    // (RLIMIT_MEMLOCK reached) the buffer works all the same, unlocked,
    // still left out of core files. Where no page can be had at all, it
    // holds nothing and every edit that adds bytes fails.
    bool locked() const { return locked_; }

    // Replaces the count bytes at `at` with text. False, changing nothing,
    // when the range runs past the text or the result would not fit. text
    // must not lie in this buffer.
    bool replace(std::size_t at, std::size_t count, std::string_view text);
    bool insert(std::size_t at, std::string_view text) { return replace(at, 0, text); }
    bool erase(std::size_t at, std::size_t count) { return replace(at, count, {}); }
    bool assign(std::string_view text) { return replace(0, size_, text); }
    void clear() { replace(0, size_, {}); }

  private:
    char *page_ = nullptr; // the mapped page, or null
    char *bytes_;          // page_, or an empty text when there is no page
    std::size_t size_ = 0;
    bool locked_ = false;
};

} // namespace base
