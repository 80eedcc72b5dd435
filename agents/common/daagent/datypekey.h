// The type key of a data-access agent library ("RDBLINK", "PFLINK"): the
// only difference between those libraries. Each defines it once (its
// src/typekey.cpp).
#pragma once

#include <string_view>

// Hidden: each library's agent binds to the library's own key.
extern const std::string_view kQNDATypeKey __attribute__((visibility("hidden")));
