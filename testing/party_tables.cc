// SPDX-License-Identifier: MIT
#include "testing/party_tables.h"

#include <stdexcept>

#include "draw/draw_pairs.h"
#include "draw/names_file.h"

namespace frostle {

// Builds a party's tables and reads pairings back as names. The names must all be in before the
// people and exclusions are built on them, and the exclusions are sealed after the avoid file is
// read. Find and DrawByPasses share these tables and fill receivers_, which Receivers then reads.
PartyTables::PartyTables(
    const PartyShape& party,
    const std::function<void(const std::string&)>& on_warning)
    : budget_(0) {
  for (const std::string& name : party.names) {
    receivers_.Append(senders_.Append(name));
  }
  people_.emplace(senders_, budget_);
  exclusions_.emplace(*people_, party.no_mutual, budget_);
  WriteFileBytes(dir_ / "avoid", party.AvoidText());
  std::optional<NamesFile> file = OpenNamesFile(dir_ / "avoid");
  exclusions_->ReadAvoidFile(*file, on_warning);
  exclusions_->Seal();
}

Verdict PartyTables::Decide(PairingLimits limits) {
  return Pairing(*exclusions_, budget_, limits).Decide();
}

Names PartyTables::Find(Pairing& pairing) {
  const Verdict verdict = pairing.Find(senders_, receivers_);
  if (verdict.kind != Verdict::Kind::kPossible) {
    throw std::runtime_error("not drawn: " + verdict.why);
  }
  return Receivers();
}

std::optional<Names> PartyTables::DrawByPasses() {
  const int32_t last = LastPassFor(senders_.size());
  // DrawPairs returning the last pass means that the passes gave out, so receivers_ holds no
  // pairing to read.
  if (DrawPairs(senders_, receivers_, &*exclusions_, last) == last) {
    return std::nullopt;
  }
  return Receivers();
}

Names PartyTables::Receivers() const {
  Names names;
  for (int32_t i = 0; i < receivers_.size(); ++i) {
    // receivers_ holds what senders_.Append returned, so senders_ turns it back into a name.
    names.emplace_back(senders_.Name(receivers_[i]));
  }
  return names;
}

}  // namespace frostle
