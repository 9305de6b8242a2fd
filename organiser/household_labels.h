// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_HOUSEHOLD_LABELS_H_
#define FROSTLE_ORGANISER_HOUSEHOLD_LABELS_H_

#include <string>
#include <vector>

#include "organiser/party.h"
#include "rules/exclusions.h"

namespace frostle {

// Labels the rows of the people in exclusions' households, read from a
// households file, each household by its first member's name.
void LabelByFirstMembers(const Exclusions& exclusions, Party& party);

// Labels the rows of the people on each line of the households file at
// path (which ReadRulesFile has read) by labels, one a line, in order:
// false, labelling nobody, when there are not as many labels as lines.
// Throws IoError as ReadNames.
bool LabelByLines(const std::string& path,
                  const std::vector<std::string>& labels, Party& party);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_HOUSEHOLD_LABELS_H_
