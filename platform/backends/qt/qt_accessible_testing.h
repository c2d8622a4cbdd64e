// A seam for the Qt backend's tests: the accessibility events that the
// backend itself sends, seen before Qt hands them on. (Qt's offscreen
// platform has no screen reader to hand them to, and then tells no one.)
#pragma once

#include <functional>

class QAccessibleEvent;

namespace platform::qt::testing {

// Every event the backend sends from now on goes to watching as well;
// an empty function stops watching.
void watch_accessibility(std::function<void(const QAccessibleEvent &)> watching);

} // namespace platform::qt::testing
