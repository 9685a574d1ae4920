// The test ticket: the restaurant's name and address, the date and time of the test, a sample
// sale of zero value and a VAT summary, on a 72.07 mm roll page.
#pragma once
#include <string>

#include "platform/result.h"
#include "ticket/layout.h"

namespace kiosk::ticket {

struct TicketTexts {
  std::string restaurant_name;
  std::string restaurant_address;
  std::string date;
  std::string time;
};

inline constexpr PageSize kTicketPage{72.07, 3275.97};
inline constexpr double kTicketTextSize = 10;
inline constexpr const char* kTicketFamily = "LiberationSans";

// The ticket's blocks; fails when the layout refuses one of its table rows.
platform::Result<Document> build_test_ticket(const FontFamily& family, const TicketTexts& texts);

}  // namespace kiosk::ticket
