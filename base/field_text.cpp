/*
 * Routes the text operations to one of two stores: the SecretBuffer when secret_ is set, plain_
 * otherwise. In a secret text plain_ stays empty, so wiping it costs nothing. std::string leaves
 * old bytes behind when it reallocates or shrinks, so the plain paths overwrite them before
 * letting go.
 */
#include "base/field_text.h"

#include "base/secure_wipe.h"
#include "base/utf8.h"

#include <algorithm>
#include <limits>

namespace base {

FieldText FieldText::secret() {
    FieldText text;
    text.secret_ = std::make_unique<SecretBuffer>();
    return text;
}

FieldText &FieldText::operator=(FieldText &&other) noexcept {
    secure_wipe(plain_);
    plain_.swap(other.plain_);
    // Dropping the old SecretBuffer, if any, runs its destructor, which wipes the page.
    secret_ = std::move(other.secret_);
    return *this;
}

FieldText::~FieldText() {
    secure_wipe(plain_);
}

std::string_view FieldText::view() const {
    return secret_ != nullptr ? secret_->view() : std::string_view(plain_);
}

const char *FieldText::c_str() const {
    return secret_ != nullptr ? secret_->c_str() : plain_.c_str();
}

std::size_t FieldText::capacity() const {
    return secret_ != nullptr ? SecretBuffer::capacity : std::numeric_limits<std::size_t>::max();
}

bool FieldText::assign(std::string_view text) {
    if (secret_ != nullptr) {
        return secret_->assign(text);
    }
    // Wiped first, since assign may move to a larger buffer and free this one.
    secure_wipe(plain_);
    plain_.assign(text);
    return true;
}

bool FieldText::append(std::string_view text) {
    if (secret_ != nullptr) {
        return secret_->insert(secret_->size(), text);
    }
    if (plain_.size() + text.size() > plain_.capacity()) {
        // Grown by hand, so that the old bytes are wiped, not left behind.
        std::string grown;
        // Reserved up front so that assign and append cannot reallocate: with capacity 15 and 10
        // bytes held, adding 10 reserves max(30, 20) = 30.
        grown.reserve(std::max(2 * plain_.capacity(), plain_.size() + text.size()));
        grown.assign(plain_).append(text);
        secure_wipe(plain_);
        plain_.swap(grown);
    } else {
        plain_.append(text);
    }
    return true;
}

void FieldText::clear() {
    if (secret_ != nullptr) {
        secret_->clear();
    } else {
        secure_wipe(plain_);
    }
}

bool FieldText::cutTo(std::size_t limit) {
    const std::size_t size = view().size();
    const std::size_t end = utf8_fit(view(), limit);
    if (end == size) {
        return false;
    }
    if (secret_ != nullptr) {
        secret_->erase(end, size - end);
    } else {
        // resize only moves the end, so the cut bytes are zeroed while still in range.
        std::fill(plain_.begin() + static_cast<std::ptrdiff_t>(end), plain_.end(), '\0');
        plain_.resize(end);
    }
    return true;
}

} // namespace base
