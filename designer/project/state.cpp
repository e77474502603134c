#include "designer/project/state.h"

namespace designer {

namespace {

DesignerState& processState() {
    // Built on first use and never destroyed, so nothing depends on the order of static teardown.
    static DesignerState* const state = new DesignerState();
    return *state;
}

DesignerState* current = nullptr;

} // namespace

DesignerState& State() { return current ? *current : processState(); }

ScopedState::ScopedState() : fresh_(new DesignerState()), previous_(current) { current = fresh_; }

ScopedState::~ScopedState() {
    current = previous_;
    delete fresh_;
}

} // namespace designer
