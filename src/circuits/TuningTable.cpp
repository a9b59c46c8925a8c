/*
 * Reads tuning-table rows by catalogue index and splits each into a rating and trimming steps.
 * TuningRow cuts the label off a row. TuningRating and TuningRatingName turn the row's first two
 * letters into a rating, and ParseTuningRow breaks the rest into words of two-letter fields.
 */
#include "circuits/TuningTable.h"

namespace tavrin::circuits {

std::string TuningRow(int catalogueIndex) {
  if (catalogueIndex < 1 || catalogueIndex > kCatalogueSize) return {};
  std::string row = kTuningTable[static_cast<std::size_t>(catalogueIndex)];
  if (const std::size_t label = row.find('{'); label != std::string::npos) row.erase(label);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

std::string TuningRating(int catalogueIndex) {
  return TuningRow(catalogueIndex).substr(0, 2);
}

std::string TuningRatingName(const std::string& rating) {
  if (rating == "EX") return "Excellent";
  if (rating == "GO") return "Good";
  if (rating == "FA") return "Fair";
  if (rating == "PO") return "Poor";
  if (rating == "NR") return "Not Recommended";
  return {};
}

TuningRecipe ParseTuningRow(const std::string& row) {
  TuningRecipe recipe;
  recipe.rating = row.substr(0, 2);
  // Index 2 is skipped as the separator after the rating. A row of three characters or fewer, such
  // as a bare rating, leaves sequence empty.
  if (row.size() > 3) recipe.sequence = row.substr(3);
  std::size_t at = 0;
  while (at < recipe.sequence.size()) {
    std::size_t end = recipe.sequence.find(' ', at);
    if (end == std::string::npos) end = recipe.sequence.size();
    const std::string word = recipe.sequence.substr(at, end - at);
    at = end + 1;
    // Consecutive blanks produce empty words, which are skipped without counting a place. "XXXX"
    // counts a place but adds no step.
    if (word.empty()) continue;
    ++recipe.stepPlaces;
    if (word == "XXXX") continue;
    TuningStep step;
    // Example: "R1WP01" gives component R1, parameter WP and link 01; a two-letter word gives only
    // a component.
    step.component = word.substr(0, 2);
    if (word.size() >= 4) step.parameter = word.substr(2, 2);
    if (word.size() >= 6) step.link = word.substr(4, 2);
    recipe.steps.push_back(step);
  }
  return recipe;
}

TuningRecipe TuningRecipeOf(int catalogueIndex) {
  return ParseTuningRow(TuningRow(catalogueIndex));
}

}  // namespace tavrin::circuits
