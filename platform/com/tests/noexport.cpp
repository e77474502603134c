// A library that is no server: it lacks DllGetClassObject.
extern "C" __attribute__((visibility("default"))) int comtest_not_a_server() { return 1; }
