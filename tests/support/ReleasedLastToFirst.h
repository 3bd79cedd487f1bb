#pragma once

#include <memory>
#include <vector>

namespace pennafor::testing {

/// What a test scene keeps alive, released last to first: a widget goes
/// before the environment it was built on. Declare it as the scene's last
/// member so it goes before the scene's other members too.
struct ReleasedLastToFirst : std::vector<std::shared_ptr<void>> {
    ReleasedLastToFirst() = default;
    ReleasedLastToFirst(const ReleasedLastToFirst&) = delete;
    ReleasedLastToFirst& operator=(const ReleasedLastToFirst&) = delete;
    ~ReleasedLastToFirst()
    {
        while (!empty())
            pop_back();
    }
};

} // namespace pennafor::testing
