/*
 * Draws game ids from OpenSSL's random generator, dropping the top bit, drawing again on zero and
 * throwing when the generator fails.
 */
#include "game_ids.h"

#include <openssl/rand.h>

#include <cstring>
#include <stdexcept>

namespace astral::scores {

GameIdSource random_game_ids() {
    return [] {
        for (;;) {
            unsigned char bytes[4];
            if (RAND_bytes(bytes, sizeof bytes) != 1)
                throw std::runtime_error("no random source for game ids");
            std::uint32_t value = 0;
            std::memcpy(&value, bytes, sizeof value);
            // Masking keeps 31 bits: 0xFFFFFFFF becomes 0x7FFFFFFF.
            std::int64_t id = value & MAX_GAME_ID;
            if (id != 0) return id;
        }
    };
}

}  // namespace astral::scores
