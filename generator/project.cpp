#include "generator/project.h"

namespace generator {

KitProject& kit() {
    static KitProject project;
    return project;
}

std::mutex& kitMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace generator
