#pragma once
// The method families of the table, made from the catalogue's list (model/catalogue/methods.inc):
// each ZENIP_FAMILY there is one function, zenip::server::<space>::add_<family>_methods,
// defined in the family's own file, that adds its rows against the catalogue's entries
// (dispatch.hpp says how). method_table() (dispatch.cpp) calls every one.
namespace zenip::server::api {
class MethodTable;
}  // namespace zenip::server::api

#define ZENIP_FAMILY(family, space) \
  namespace zenip::server::space {  \
  void add_##family##_methods(api::MethodTable& table); \
  }
#define ZENIP_METHOD(name, ...)
#include "model/catalogue/methods.inc"
#undef ZENIP_FAMILY
#undef ZENIP_METHOD
