/*
 * Holds the process's one project and its mutex, both built on first use, and tells which forms
 * save records.
 */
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

bool has_output_table(const KitProject& k, int f) {
    const KitForm& form = k.Forms[f];
    return (form.Record == 0 || form.Record == 2) && k.InputFlag[f][8] >= 1 && k.InputFlag[f][8] <= 8;
}

} // namespace generator
