// The lookups of algorithm_table by name, one per column, for tests that
// check each row through its name. The program reaches an algorithm's
// operations through its Algorithm (engine/passphrase.cpp).
#pragma once

#include "engine/algorithm_table.h"

#include <cstring>

namespace algorithm_table_testing {

// The row whose name equals name exactly (case counts), or null when no
// row has it or name is null.
inline const AlgorithmEntry *find_row(const char *name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const AlgorithmEntry *row = algorithm_table; row->name != nullptr; ++row) {
        if (std::strcmp(row->name, name) == 0) {
            return row;
        }
    }
    return nullptr;
}

template <auto column> auto lookup(const char *name) {
    const AlgorithmEntry *row = find_row(name);
    return row != nullptr ? row->*column : nullptr;
}

} // namespace algorithm_table_testing

// The operation of the row whose name equals name exactly (case counts), or
// null when no row has it or name is null.
inline HashSeed lookup_hash_seed(const char *name) {
    return algorithm_table_testing::lookup<&AlgorithmEntry::hash_seed>(name);
}
inline HashStep lookup_hash_step(const char *name) {
    return algorithm_table_testing::lookup<&AlgorithmEntry::hash_step>(name);
}
inline HashIndex lookup_hash_index(const char *name) {
    return algorithm_table_testing::lookup<&AlgorithmEntry::hash_index>(name);
}
inline HashDigest lookup_hash_digest(const char *name) {
    return algorithm_table_testing::lookup<&AlgorithmEntry::hash_digest>(name);
}
inline HashFolded lookup_hash_folded(const char *name) {
    return algorithm_table_testing::lookup<&AlgorithmEntry::hash_folded>(name);
}
