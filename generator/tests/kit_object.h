#pragma once
// A QuornKit object made in this process straight from the class factory (the class's source
// is compiled into the test), so that tests can look at the project it fills.
#include <gtest/gtest.h>

#include "generator/project.h"
#include "generator/quornkit.h"
#include "platform/com/com.h"

namespace generator::test {

inline com::Ptr<IQuornKit> makeKit() {
    com::Ptr<IClassFactory> factory;
    com::Ptr<IQuornKit> obj;
    EXPECT_EQ(DllGetClassObject(CLSID_QuornKit, IClassFactory::iid, factory.put()), S_OK);
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(nullptr, IQuornKit::iid, obj.put()), S_OK);
    }
    return obj;
}

// The project back to its state at load.
inline void resetKit() {
    std::lock_guard lock(kitMutex());
    kit() = KitProject{};
}

} // namespace generator::test
