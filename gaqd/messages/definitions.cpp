/*
 * Looks up loaded records by id with a front-to-back scan, so the lists can stay in file order.
 */
#include "gaqd/messages/definitions.h"

int DefinitionSet::FindDefinition(int32_t id) const {
  for (size_t i = 0; i < definitions.size(); ++i) {
    if (definitions[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

int DefinitionSet::FindUmsFormat(int32_t id) const {
  for (size_t i = 0; i < formats.size(); ++i) {
    if (formats[i].id == id) return static_cast<int>(i);
  }
  return -1;
}
