#pragma once
// Pinning the layout of byte-exact records: every field sits at the offset its file format gives it.
#include <cstddef>

// Pins a record field to the offset the file format gives it.
#define CORVANE_PIN(T, field, off) static_assert(offsetof(T, field) == (off), #T "." #field)
