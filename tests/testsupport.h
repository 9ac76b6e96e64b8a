#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace tafelton::test {

// A file made by the fixture script (folder from TAFELTON_FIXTURES).
std::string fixturePath(const std::string& name);

// Polls cond, running pending events of the current thread's Qt event loop
// (when there is one) between polls, until it holds or timeout passes.
bool waitUntil(const std::function<bool()>& cond,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

}  // namespace tafelton::test
