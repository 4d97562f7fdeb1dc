#pragma once
// A layer's field values as the layer module hands them over, for the tests
// of the feature mapping and the class maps.

#include <cstdint>
#include <string>
#include <utility>

#include "streetmap/gis/feature_mapping.h"

namespace streetmap {

inline FieldValue Text(std::string text) {
  FieldValue value;
  value.kind = FieldValue::Kind::text;
  value.text = std::move(text);
  return value;
}

inline FieldValue Integer(int64_t number) {
  FieldValue value;
  value.kind = FieldValue::Kind::integer;
  value.integer = number;
  return value;
}

inline FieldValue Real(double number) {
  FieldValue value;
  value.kind = FieldValue::Kind::real;
  value.real = number;
  return value;
}

}  // namespace streetmap
