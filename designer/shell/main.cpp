// loomcraft: the designer. One process, one main window.
#include <memory>

#include "designer/shell/quornwork.h"
#include "platform/forms/qt/bridge.h"

int main(int argc, char** argv) {
    std::unique_ptr<designer::frmQuornwork> window;
    return forms::qt::run(argc, argv, [&window]() -> forms::Form& {
        window = std::make_unique<designer::frmQuornwork>();
        return *window;
    });
}
