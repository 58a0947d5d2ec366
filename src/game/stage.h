#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/type_info.h"

namespace astral {

class Wave;

/// One galaxy: its wave templates in release order; an empty entry is skipped.
struct Stage {
    ASTRAL_RECORD(Stage)
    std::vector<Ref<Wave>> waves;
};

}  // namespace astral
