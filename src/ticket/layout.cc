/*
 * Keeps each stored table row as long as the weights; without columns, even an empty row is
 * refused.
 */
#include "ticket/layout.h"

namespace kiosk::ticket {

bool Table::push_row(std::vector<Paragraph> cells) {
  if (weights_.empty() || cells.size() != weights_.size()) return false;
  rows_.push_back(std::move(cells));
  return true;
}

}  // namespace kiosk::ticket
